#include "app/stack.h"

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <process.h>
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace vireo {

namespace {

/// What the new thread needs, and where it leaves the exit status.
struct EntryCall {
  ProgramEntry entry;
  int argc;
  char** argv;
  int status;
};

#if defined(_WIN32)

unsigned __stdcall runEntry(void* data) {
  auto* call = static_cast<EntryCall*>(data);
  call->status = call->entry(call->argc, call->argv);
  return 0;
}

/// Without STACK_SIZE_PARAM_IS_A_RESERVATION the size would be committed at once, charging
/// the whole stack to the process's memory from the start.
bool runOnThread(EntryCall& call, std::size_t stackBytes) {
  const unsigned reserve = stackBytes > 0xffffffffu ? 0xffffffffu : unsigned(stackBytes);
  const auto handle =
      _beginthreadex(nullptr, reserve, runEntry, &call, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (handle == 0) return false;
  const auto thread = reinterpret_cast<HANDLE>(handle);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  return true;
}

#else

void* runEntry(void* data) {
  auto* call = static_cast<EntryCall*>(data);
  call->status = call->entry(call->argc, call->argv);
  return nullptr;
}

bool runOnThread(EntryCall& call, std::size_t stackBytes) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_t thread;
  // A rejected stack size skips the creation, so `thread` is set, and may be joined, only when
  // `created` is true.
  const bool created = pthread_attr_setstacksize(&attributes, stackBytes) == 0 &&
                       pthread_create(&thread, &attributes, runEntry, &call) == 0;
  pthread_attr_destroy(&attributes);
  if (!created) return false;
  pthread_join(thread, nullptr);
  return true;
}

#endif

}  // namespace

int runWithStack(ProgramEntry entry, int argc, char** argv, std::size_t stackBytes) {
  EntryCall call{entry, argc, argv, 0};
  // False means the entry never started, so the direct call below cannot run it twice.
  if (runOnThread(call, stackBytes)) return call.status;
  return entry(argc, argv);
}

}  // namespace vireo
