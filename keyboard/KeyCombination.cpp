#include "keyboard/KeyCombination.h"

#include <algorithm>
#include <cstdio>

#include "keyboard/RemoteKeyboard.h"

namespace keyboard {

PressStep KeyCombination::Press(const PressedKey& key) {
  PressStep step;
  if (!key.enabled) return step;
  // A latched key clicked again is ignored, except the Windows key, whose second click sends what
  // is latched without adding itself again.
  if (key.latched && key.code != kWinKeyCode) return step;
  step.accepted = true;
  step.latch = !key.latched;
  if (step.latch) m_keys.push_back({key.id, key.code, key.lockKey});
  // For Ctrl then Windows, the Windows key joins as the second entry and the combination goes out
  // at once; the Windows key alone waits.
  step.send = key.latched || key.sendOnPress || (key.code == kWinKeyCode && m_keys.size() > 1);
  return step;
}

void KeyCombination::Remove(int id) {
  auto it = std::find_if(m_keys.begin(), m_keys.end(), [id](const Entry& e) { return e.id == id; });
  if (it != m_keys.end()) m_keys.erase(it);
}

// Swapping with an empty vector frees the storage as well.
void KeyCombination::Clear() { std::vector<Entry>().swap(m_keys); }

bool KeyCombination::LastIsLockKey() const { return !m_keys.empty() && m_keys.back().lockKey; }

void FormatKeyPressRequest(const int* codes, std::size_t count, short option, char* out,
                           std::size_t cap) {
  if (cap == 0) return;
  out[0] = '\0';
  std::size_t length = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // snprintf returns the length it wanted, so length can pass cap after a cut; this check stops
    // any further writes.
    if (length >= cap) return;
    const int written =
        std::snprintf(out + length, cap - length, "%02X", static_cast<unsigned>(codes[i]));
    if (written < 0) return;
    length += static_cast<std::size_t>(written);
  }
  if (length < cap) std::snprintf(out + length, cap - length, "%c%d%c%d", ',', 0, ',', option);
}

std::vector<int> KeyCombination::Codes() const {
  std::vector<int> codes;
  for (const Entry& key : m_keys) codes.push_back(key.code);
  return codes;
}

void KeyCombination::FormatRequest(short nOption, char* out, std::size_t cap) const {
  const std::vector<int> codes = Codes();
  FormatKeyPressRequest(codes.data(), codes.size(), nOption, out, cap);
}

void KeyCombination::FormatNames(char* out, std::size_t cap) const {
  if (m_keys.empty()) return;
  const std::vector<int> codes = Codes();
  BuildKeyNamesText(codes.data(), codes.size(), out, cap);
}

}  // namespace keyboard
