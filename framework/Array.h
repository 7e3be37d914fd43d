// CArray: a growable array of values, in the order they were added.
#pragma once

#include <cstddef>
#include <vector>

template <class Type, class ArgType = const Type&>
class CArray {
 public:
  std::ptrdiff_t GetSize() const { return static_cast<std::ptrdiff_t>(m_items.size()); }
  bool IsEmpty() const { return m_items.empty(); }
  std::ptrdiff_t Add(ArgType item) {
    m_items.push_back(item);
    return GetSize() - 1;
  }
  Type GetAt(std::ptrdiff_t i) const { return m_items.at(static_cast<std::size_t>(i)); }
  Type& operator[](std::ptrdiff_t i) { return m_items.at(static_cast<std::size_t>(i)); }
  void RemoveAt(std::ptrdiff_t i) { m_items.erase(m_items.begin() + i); }
  // Empties the array and gives its storage back.
  void RemoveAll() { std::vector<Type>().swap(m_items); }

 private:
  std::vector<Type> m_items;
};
