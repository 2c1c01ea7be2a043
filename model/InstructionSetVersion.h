// SPDX-License-Identifier: GPL-3.0-or-later
// Included last by a source file that is built once per instruction set: the rest of that file
// is built with the instructions of the version being built, and its functions go into the
// namespace KESTRIN_VERSION_NAMESPACE, so that the versions never share a symbol. Everything
// the file includes before this header stays built for the base set, so that no inline function
// of a header shared with the rest of the program is ever built with newer instructions.
//
// The build defines KESTRIN_VERSION_X86_64_V2 or KESTRIN_VERSION_X86_64_V3 for the newer
// versions, and nothing for the base version.

// No include guard: this header must take effect in every file that includes it.

#if defined(KESTRIN_VERSION_X86_64_V3)
#pragma GCC target("cx16,sahf,popcnt,sse3,sse4.1,sse4.2,ssse3,avx,avx2,bmi,bmi2,f16c,fma,lzcnt,movbe,xsave")
#define KESTRIN_VERSION_NAMESPACE x86_64_v3
#elif defined(KESTRIN_VERSION_X86_64_V2)
#pragma GCC target("cx16,sahf,popcnt,sse3,sse4.1,sse4.2,ssse3")
#define KESTRIN_VERSION_NAMESPACE x86_64_v2
#else
#define KESTRIN_VERSION_NAMESPACE baseline
#endif
