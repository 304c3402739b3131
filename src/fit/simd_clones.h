// FIT_SIMD_CLONES before a function with a loop the compiler vectorises: where
// the loader can choose between versions of a function (x86-64, ELF), it is
// also compiled for AVX-512 (x86-64-v4, eight doubles per instruction) and for
// AVX2 (four doubles), and the version the processor runs is taken. A file
// that uses it is compiled with -ffp-contract=off (src/CMakeLists.txt), so
// that no version fuses a multiply and an add: all give the same bits.
// Defined beforehand (e.g. empty, to build the plain version alone), it is
// left as it is.
#pragma once

#ifndef FIT_SIMD_CLONES
#if defined(__x86_64__) && defined(__ELF__) && defined(__has_attribute)
#if __has_attribute(target_clones)
#define FIT_SIMD_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#endif
#endif
#endif
#ifndef FIT_SIMD_CLONES
#define FIT_SIMD_CLONES
#endif

// FIT_IVDEP before such a loop: the arrays it writes are not those it reads
// (GCC's ivdep; other compilers find that out or not on their own).
#if defined(__GNUC__) && !defined(__clang__)
#define FIT_IVDEP _Pragma("GCC ivdep")
#else
#define FIT_IVDEP
#endif
