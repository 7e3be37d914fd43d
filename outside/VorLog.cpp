#include "outside/VorLog.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

#include "base/PathText.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace {

// One lock for every writer of the process: two writers may append to the same file
// (a run and a disconnect in the same hour), and appends through separate handles are
// not atomic on Windows, so one record could overwrite another.
std::mutex& WritersMutex() {
  static std::mutex mutex;
  return mutex;
}

class CLogWriter : public CVorLog {
 public:
  ~CLogWriter() override { EndRun(); }

  void SetFilePath(const char* path) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_szPath = path;
  }

  void SetLogLevel(const int& level) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nLevel = level;
  }

  void SetOption(const bool& createFolder) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bCreateFolder = createFolder;
  }

  void BeginRun(int) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bInRun = true;
  }

  void EndRun() override {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bInRun = false;
    if (m_pRunFile != nullptr) std::fclose(m_pRunFile);
    m_pRunFile = nullptr;
  }

  void Write(const char* text, const int& level) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (level < 1 || level > m_nLevel) return;
    FILE* file = m_pRunFile != nullptr ? m_pRunFile : OpenFile();
    if (file == nullptr) return;
    WriteLine(file, text, level);
    if (m_bInRun) {
      m_pRunFile = file;
    } else {
      std::fclose(file);
    }
  }

 private:
  FILE* OpenFile() {
    if (m_szPath.empty()) return nullptr;
    // Binary, so that the line ends are exactly CR LF on every platform.
    FILE* file = std::fopen(m_szPath.c_str(), "ab");
    if (file == nullptr && m_bCreateFolder && CreateFolder()) {
      file = std::fopen(m_szPath.c_str(), "ab");
    }
    return file;
  }

  bool CreateFolder() const {
    const char* separator = FindLastPathSeparator(m_szPath.c_str());
    if (separator == nullptr || separator == m_szPath.c_str()) return false;
    std::string folder(m_szPath.c_str(), separator);
#ifdef _WIN32
    return CreateDirectoryA(folder.c_str(), nullptr) != 0;
#else
    return mkdir(folder.c_str(), 0777) == 0;
#endif
  }

  // Builds the whole line first and writes it with one call.
  static void WriteLine(FILE* file, const char* text, int level) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d.%03d [%d] ",
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec, static_cast<int>(millis), level);
    std::string line(stamp);
    // Control bytes never occur inside a Shift-JIS character, so replacing them byte by
    // byte keeps double-byte text intact.
    for (const char* p = text; *p != '\0'; ++p) {
      const unsigned char ch = static_cast<unsigned char>(*p);
      if (ch == '\r') {
        line += "\\r";
      } else if (ch == '\n') {
        line += "\\n";
      } else if (ch == '\t') {
        line += "\\t";
      } else if (ch < 0x20 || ch == 0x7F) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", ch);
        line += escaped;
      } else {
        line += *p;
      }
    }
    line += "\r\n";
    std::fwrite(line.data(), 1, line.size(), file);
    std::fflush(file);
  }

  std::mutex& m_mutex = WritersMutex();
  std::string m_szPath;
  int m_nLevel = 0;
  bool m_bCreateFolder = false;
  bool m_bInRun = false;
  // Opened by the first record of a run, so a run without records leaves no file behind.
  FILE* m_pRunFile = nullptr;
};

}  // namespace

std::unique_ptr<CVorLog> CreateCVorLog() { return std::make_unique<CLogWriter>(); }
