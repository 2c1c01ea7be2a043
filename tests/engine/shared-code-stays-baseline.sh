#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The versions of the hot paths built for newer instruction sets must not build any code that
# the rest of the program shares: an inline function or template emitted into such a version's
# object would be a weak symbol that the linker may pick for the whole program, and a processor
# without those instructions would then fail. Each weak function defined in a version's object
# is disassembled and must use none of the newer instructions.
# Usage: shared-code-stays-baseline.sh LIBRARY.a...
set -eu
# The mnemonics that x86-64-v2 and x86-64-v3 add (every VEX-encoded one begins with v).
newer='%ymm|^\s*[0-9a-f]+:\s+(v[a-z0-9]+|round[sp][sd]|ptest|p?blendv?[bwps]?[sd]?|insertps|extractps|pextr[bwdq]|pinsr[bdq]|pm(ax|in)(s[bd]|u[wd])|pmulld|pmov[sz]x[bwd][wdq]|packusdw|pcmp[eg][qt]q|pcmp[ei]str[im]|popcnt|crc32[bwlq]?|pshufb|palignr|ph(add|sub)[a-z]*|h(add|sub)p[sd]|movddup|movs[hl]dup|lddqu|dpp[sd]|mpsadbw|phminposuw|pabs[bwd]|psign[bwd]|pmaddubsw|pmulhrsw|movbe|lzcnt|tzcnt|andn|bextr|blsi|blsmsk|blsr|bzhi|shlx|shrx|sarx|rorx|pdep|pext|mulx)\s'
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
checked=0
for library in "$@"; do
    cd "$work"
    for member in $(ar t "$library" | grep -E '_X86_64_V[23]\.cpp\.o$'); do
        ar x "$library" "$member"
        for symbol in $(nm --defined-only "$member" | awk '$2 == "W" { print $3 }'); do
            if objdump -d --no-show-raw-insn --disassemble="$symbol" "$member" | grep -Eq "$newer"; then
                echo "$member: the shared function $(echo "$symbol" | c++filt) is built with newer instructions"
                exit 1
            fi
            checked=$((checked + 1))
        done
        checked=$((checked + 1))
    done
done
[ "$checked" -gt 0 ] || { echo "no version of a newer instruction set was found in $*"; exit 1; }
echo "checked $checked objects and shared functions"
