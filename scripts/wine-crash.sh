# Sourced by the scripts that run the Windows programs under wine: telling a crash from a failure.
#
# A Windows program that dies of an unhandled exception under wine leaves wine's own line on its
# error output ("wine: Unhandled page fault on read access to … at address 7BC2743F (thread 0024),
# starting debugger..."), and, where wine's debugger can attach, the debugger's report
# ("Unhandled exception: …" and a backtrace of "=>0 0x…"/"  1 0x…" frames). The exit status wine
# passes on is then the exception code's low byte (5 for an access violation, 29 for an illegal
# instruction, 253 for a stack overflow), or even 0 when the debugger ended the process; so the
# error output decides, and the programs' own statuses (0, 1, 2) are the only others expected.

# Prints the lines of FILE that tell of a crash; true when there is one.
wine_crashed() {
  grep -aE 'Unhandled (exception|[a-z]+ (fault|instruction|overflow|by zero))|^wine: (Unhandled|Assertion)' "$1"
}

# True when an exit status cannot be one of the programs' own.
wine_crash_status() { [ "$1" -gt 2 ]; }

# Prints a crash's addresses in EXE as function, file and line (i686-w64-mingw32-addr2line;
# the programs are built with line tables). Addresses outside EXE (wine's own DLLs) print "??".
wine_symbolize() {
  local exe=$1 file=$2 addr
  grep -aoE '(at address |=>[0-9]+ |^ *[0-9]+ )0x[0-9a-fA-F]{8}|at address [0-9A-F]{8}' "$file" |
    grep -oE '[0-9a-fA-F]{8}$' | while read -r addr; do
      printf '  0x%s  %s\n' "$addr" "$(i686-w64-mingw32-addr2line -f -C -p -e "$exe" "0x$addr")"
    done
}
