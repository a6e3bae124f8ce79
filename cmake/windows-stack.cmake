# Stack reserve of the Windows main thread, in bytes: the same figure as
# vireo::SearchStackBytes in app/stack.h (64 MiB), where its derivation is written down.
# tools/build-windows.sh checks that the executables carry it.
set(VIREO_WINDOWS_STACK_BYTES 67108864)
