#!/usr/bin/env bash
# Checks Windows executables for what a tournament machine must provide: 64-bit console
# programs that import only DLLs every Windows installation has (no libstdc++, libgcc or
# winpthread DLL), with the main thread's stack reserve the search needs.
#   usage: check-imports.sh EXPECTED_STACK_BYTES FILE.exe...
set -euo pipefail
objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}
expected_stack=$1
shift
# DLLs that ship with Windows itself (the C runtime msvcrt/ucrt included).
system_dll='^(kernel32|kernelbase|ntdll|msvcrt|ucrtbase|api-ms-win-[a-z0-9-]+|advapi32|user32|bcrypt|ws2_32|shell32)\.dll$'

status=0
for exe in "$@"; do
  header=$("$objdump" -p "$exe")
  dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$header")
  echo "$(basename "$exe"): imports $(echo $dlls)"
  if ! grep -q 'file format pei-x86-64' <<<"$header"; then
    echo "  FAIL: not a 64-bit Windows executable" >&2; status=1
  fi
  if ! grep -Eq '^Subsystem[[:space:]]+0+3[[:space:]]' <<<"$header"; then
    echo "  FAIL: not a console program" >&2; status=1
  fi
  if [ -z "$dlls" ]; then
    echo "  FAIL: no import table found" >&2; status=1
  fi
  for dll in $dlls; do
    if ! grep -Eq "$system_dll" <<<"${dll,,}"; then
      echo "  FAIL: imports $dll, which is not part of Windows" >&2; status=1
    fi
  done
  reserve=$(awk '$1 == "SizeOfStackReserve" { print $2 }' <<<"$header")
  if [ -z "$reserve" ] || [ $((16#$reserve)) -ne "$expected_stack" ]; then
    echo "  FAIL: main thread stack reserve is 0x${reserve:-?}, expected $expected_stack bytes" >&2
    status=1
  fi
done
exit $status
