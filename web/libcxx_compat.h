#pragma once
// Included before every source of the browser build. The C++ library of Debian's Emscripten
// (3.1.6, LLVM 14) lacks std::make_unique_for_overwrite, which the search allocates its stack
// with; the single-object form is filled in here until that library has it.
#include <memory>
#include <type_traits>

#if !defined(__cpp_lib_smart_ptr_for_overwrite)
namespace std {
template <class T>
  requires(!is_array_v<T>)
unique_ptr<T> make_unique_for_overwrite() {
  return unique_ptr<T>(new T);
}
}  // namespace std
#endif
