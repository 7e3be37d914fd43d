// The uinput backend with the kernel: it makes a keyboard device, and a key pressed
// through it arrives on that device as the system's programs read it. Where /dev/uinput
// is missing or not writable the test says so and counts as skipped.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "taphost/UinputKeys.h"

namespace {

// The event device named "taphost", or "" when none shows within a bounded time.
std::string FindDevice() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    DIR* pFolder = opendir("/sys/class/input");
    for (dirent* pEntry; pFolder != nullptr && (pEntry = readdir(pFolder)) != nullptr;) {
      const std::string strName = pEntry->d_name;
      if (strName.rfind("event", 0) != 0) continue;
      std::string strDevice;
      std::getline(std::ifstream("/sys/class/input/" + strName + "/device/name"), strDevice);
      if (strDevice == "taphost" && access(("/dev/input/" + strName).c_str(), R_OK) == 0) {
        closedir(pFolder);
        return "/dev/input/" + strName;
      }
    }
    if (pFolder != nullptr) closedir(pFolder);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return "";
}

TEST(UinputDevice, PressesKeysOnAKeyboardOfItsOwn) {
  if (access("/dev/uinput", F_OK) != 0) {
    GTEST_SKIP() << "/dev/uinput does not exist on this machine (no uinput module, or a "
                    "container without the device), so no keyboard device can be made";
  }
  if (access("/dev/uinput", W_OK) != 0) {
    GTEST_SKIP() << "/dev/uinput exists but this user may not write to it";
  }
  std::string strError;
  const std::unique_ptr<CKeyInjector> pKeys = OpenUinputKeys("/dev/uinput", &strError);
  ASSERT_TRUE(pKeys) << strError;
  const std::string strDevice = FindDevice();
  ASSERT_NE("", strDevice) << "the device made through /dev/uinput did not appear readable";
  const int nDevice = open(strDevice.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(nDevice, 0);
  ASSERT_TRUE(pKeys->Press({FindHostKey(0x10), FindHostKey(0x41)}));
  std::vector<std::string> keys;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (keys.size() < 4 && std::chrono::steady_clock::now() < deadline) {
    pollfd readable = {nDevice, POLLIN, 0};
    if (poll(&readable, 1, 100) <= 0) continue;
    input_event event;
    while (read(nDevice, &event, sizeof(event)) == static_cast<ssize_t>(sizeof(event))) {
      if (event.type == EV_KEY) {
        keys.push_back(std::to_string(event.code) + " " + std::to_string(event.value));
      }
    }
  }
  close(nDevice);
  EXPECT_EQ((std::vector<std::string>{"42 1", "30 1", "30 0", "42 0"}), keys);
}

}  // namespace
