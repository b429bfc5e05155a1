#include "core/imaging/dib_kto_blit.h"

#include "core/imaging/display_palette.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace showsaver {
namespace {

// What the row loops need besides the pixels, worked out once per blit.
struct BlitConstants {
    int opacity = 100;
    std::uint8_t key8 = 0;        // the key's low byte (8-bit key mode)
    std::uint8_t matteIndex8 = 0; // the matte colour's display index (8-bit mask mode)
    int matteBlue = 0;            // the matte colour's channels
    int matteGreen = 0;
    int matteRed = 0;
};

using RowLoop = void (*)(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* m, int n,
                         const BlitConstants& k);

int Clamp(int v, int high) {
    return std::clamp(v, 0, high);
}

// ---- Portable row loops. ----

template <std::size_t kBytesPerPixel>
void CopyRow(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t*, int n,
             const BlitConstants&) {
    // memmove: a blit within one image may overlap itself.
    std::memmove(d, s, static_cast<std::size_t>(n) * kBytesPerPixel);
}

void Key8(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t*, int n,
          const BlitConstants& k) {
    for (int i = 0; i < n; ++i) {
        if (s[i] != k.key8) {
            d[i] = s[i];
        }
    }
}

template <bool kMatte>
void Mask8(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* m, int n,
           const BlitConstants& k) {
    for (int i = 0; i < n; ++i) {
        if (m[i] >= CDibKTO::kOpaqueMask8) {
            d[i] = s[i];
        } else if constexpr (kMatte) {
            d[i] = k.matteIndex8;
        }
    }
}

// The 16-bit blends: each 5-bit field is read as field × 8, blended by channel(S, D, A, K) into
// a new 5-bit field, and the three are put back as red × 1024 + green × 32 + blue.
template <bool kKeyed, class Channel>
void Blend16(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* m, int n,
             const BlitConstants& k, Channel channel) {
    for (int i = 0; i < n; ++i) {
        const std::uint32_t sv = LoadLE16(s + 2 * i);
        if (kKeyed && sv == CDibKTO::kTransparent16) {
            continue;
        }
        const std::uint32_t dv = LoadLE16(d + 2 * i);
        const int a = m != nullptr ? m[i] : 0;
        const auto field = [&](int shift, int matte) {
            const int sc = static_cast<int>((sv >> shift) & 0x1F) * 8;
            const int dc = static_cast<int>((dv >> shift) & 0x1F) * 8;
            return static_cast<std::uint32_t>(Clamp(channel(sc, dc, a, matte), 0x1F)) << shift;
        };
        const std::uint32_t out =
            field(10, k.matteRed) | field(5, k.matteGreen) | field(0, k.matteBlue);
        d[2 * i] = static_cast<std::uint8_t>(out);
        d[2 * i + 1] = static_cast<std::uint8_t>(out >> 8);
    }
}

// The 32-bit blends: blue, green and red by channel(S, D, A, K), limited to 0-255; the
// destination's fourth byte stays.
template <bool kKeyed, class Channel>
void Blend32(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* m, int n,
             const BlitConstants& k, Channel channel) {
    for (int i = 0; i < n; ++i) {
        const std::uint8_t* sp = s + 4 * i;
        std::uint8_t* dp = d + 4 * i;
        if (kKeyed && LoadLE32(sp) == CDibKTO::kTransparent32) {
            continue;
        }
        const int a = m != nullptr ? m[i] : 0;
        dp[0] = static_cast<std::uint8_t>(Clamp(channel(sp[0], dp[0], a, k.matteBlue), 255));
        dp[1] = static_cast<std::uint8_t>(Clamp(channel(sp[1], dp[1], a, k.matteGreen), 255));
        dp[2] = static_cast<std::uint8_t>(Clamp(channel(sp[2], dp[2], a, k.matteRed), 255));
    }
}

void Key16(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t*, int n,
           const BlitConstants&) {
    for (int i = 0; i < n; ++i) {
        if (LoadLE16(s + 2 * i) != CDibKTO::kTransparent16) {
            d[2 * i] = s[2 * i];
            d[2 * i + 1] = s[2 * i + 1];
        }
    }
}

void Key32(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t*, int n,
           const BlitConstants&) {
    for (int i = 0; i < n; ++i) {
        if (LoadLE32(s + 4 * i) != CDibKTO::kTransparent32) {
            std::memcpy(d + 4 * i, s + 4 * i, 4);
        }
    }
}

// Opacity blend of 16-bit pixels: (S × c + D × (100 − c)) div 800, keyed or not.
template <bool kKeyed>
void Opacity16(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* m, int n,
               const BlitConstants& k) {
    const int c = k.opacity;
    Blend16<kKeyed>(d, s, m, n, k,
                    [c](int sc, int dc, int, int) { return (sc * c + dc * (100 - c)) / 800; });
}

void MaskMatte100_16(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* m, int n,
                     const BlitConstants& k) {
    Blend16<false>(d, s, m, n, k,
                   [](int sc, int, int a, int kc) { return (sc * a + kc * (255 - a)) / 2040; });
}

void MaskMatteC16(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* m, int n,
                  const BlitConstants& k) {
    const int c = k.opacity;
    Blend16<false>(d, s, m, n, k, [c](int sc, int dc, int a, int kc) {
        return (c * ((sc * a + kc * (255 - a)) / 255) + dc * (100 - c)) / 800;
    });
}

void Mask100_16(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* m, int n,
                const BlitConstants& k) {
    Blend16<false>(d, s, m, n, k,
                   [](int sc, int dc, int a, int) { return (sc * a + dc * (255 - a)) / 2040; });
}

void MaskC16(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* m, int n,
             const BlitConstants& k) {
    const int c = k.opacity;
    Blend16<false>(d, s, m, n, k, [c](int sc, int dc, int a, int) {
        const int mc = c * a / 255;
        return (sc * mc + dc * (100 - mc)) / 800;
    });
}

// Opacity blend of 32-bit pixels: (S × c + D × (100 − c)) div 100. The key rows write it as
// (D × (100 − c) + S × c) div 100, the same sum.
template <bool kKeyed>
void Opacity32(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* m, int n,
               const BlitConstants& k) {
    const int c = k.opacity;
    Blend32<kKeyed>(d, s, m, n, k,
                    [c](int sc, int dc, int, int) { return (sc * c + dc * (100 - c)) / 100; });
}

void MaskMatte100_32(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* m, int n,
                     const BlitConstants& k) {
    Blend32<false>(d, s, m, n, k,
                   [](int sc, int, int a, int kc) { return (sc * a + kc * (255 - a)) >> 8; });
}

void MaskMatteC32(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* m, int n,
                  const BlitConstants& k) {
    const int c = k.opacity;
    Blend32<false>(d, s, m, n, k, [c](int sc, int dc, int a, int kc) {
        return (dc * (100 - c) + c * ((sc * a + kc * (255 - a)) >> 8)) / 100;
    });
}

void Mask100_32(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* m, int n,
                const BlitConstants& k) {
    Blend32<false>(d, s, m, n, k,
                   [](int sc, int dc, int a, int) { return (sc * a + dc * (255 - a)) >> 8; });
}

void MaskC32(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* m, int n,
             const BlitConstants& k) {
    const int c = k.opacity;
    Blend32<false>(d, s, m, n, k, [c](int sc, int dc, int a, int) {
        // Here the opacity scales the mask by 100, not by 255 as at 16 bits.
        const int mc = c * a / 100;
        return (sc * mc + dc * (255 - mc)) >> 8;
    });
}

#if defined(__SSE2__)
// ---- SSE2 row loops: the same arithmetic in 16-bit lanes, four 32-bit or eight 16-bit
// pixels at a time, the rest of the row by the portable loop. Every intermediate stays below
// 65536, and the divisions become multiplications whose results are exact over the ranges
// that occur (checked for every value when the constants were chosen):
//   x div 100  = mulhi(x, 5243) >> 3     for x ≤ 25500
//   x div 800  = mulhi(x, 5243) >> 6     for x ≤ 25500
//   x div 255  = mulhi(x, 0x8081) >> 7   for x < 65536
//   x div 2040 = mulhi(x, 0x8081) >> 10  for x < 65536
// The opacity loops are used only for opacities 0-100, where nothing needs limiting.

__m128i Load(const std::uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
void Store(std::uint8_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
__m128i Div100(__m128i x) {
    return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(5243)), 3);
}
__m128i Div800(__m128i x) {
    return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(5243)), 6);
}
__m128i Div255(__m128i x) {
    return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
}
__m128i Div2040(__m128i x) {
    return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<short>(0x8081))), 10);
}

// The four mask bytes of four 32-bit pixels, each spread over its pixel's four 16-bit lanes:
// pixels 0-1 in lo, 2-3 in hi.
void SpreadMask4(const std::uint8_t* m, __m128i& lo, __m128i& hi) {
    std::uint32_t bytes = 0;
    std::memcpy(&bytes, m, 4);
    __m128i a = _mm_cvtsi32_si128(static_cast<int>(bytes));
    a = _mm_unpacklo_epi8(a, a);
    a = _mm_unpacklo_epi16(a, a);
    const __m128i zero = _mm_setzero_si128();
    lo = _mm_unpacklo_epi8(a, zero);
    hi = _mm_unpackhi_epi8(a, zero);
}

// New blue, green and red bytes with the destination's fourth byte.
__m128i KeepFourthByte(__m128i result, __m128i destination) {
    const __m128i fourth = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    return _mm_or_si128(_mm_andnot_si128(fourth, result), _mm_and_si128(fourth, destination));
}

// keep where the mask lanes are set, else take.
__m128i Select(__m128i mask, __m128i keep, __m128i take) {
    return _mm_or_si128(_mm_and_si128(mask, keep), _mm_andnot_si128(mask, take));
}

// Runs step over the row's whole 16-byte groups (its destination, source and mask pointers)
// and the portable loop over the pixels left at the end.
template <int kBytes, class Step>
[[gnu::always_inline]] inline void InGroups(std::uint8_t* d, const std::uint8_t* s,
                                            const std::uint8_t* m, int n, const BlitConstants& k,
                                            RowLoop rest, Step step) {
    constexpr int kPixels = 16 / kBytes;
    int i = 0;
    for (; i + kPixels <= n; i += kPixels) {
        step(d + kBytes * i, s + kBytes * i, m == nullptr ? nullptr : m + i);
    }
    rest(d + kBytes * i, s + kBytes * i, m == nullptr ? nullptr : m + i, n - i, k);
}

// (S × a + B × (255 − a)) >> 8 for the channels of four 32-bit pixels, packed back into bytes;
// behind (B) and a come as 16-bit lanes, pixels 0-1 in lo and 2-3 in hi.
__m128i Mix256(__m128i sv, __m128i behindLo, __m128i behindHi, __m128i aLo, __m128i aHi) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    const __m128i lo =
        _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(sv, zero), aLo),
                                     _mm_mullo_epi16(behindLo, _mm_sub_epi16(full, aLo))),
                       8);
    const __m128i hi =
        _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(sv, zero), aHi),
                                     _mm_mullo_epi16(behindHi, _mm_sub_epi16(full, aHi))),
                       8);
    return _mm_packus_epi16(lo, hi);
}

// (S × A + D × (255 − A)) >> 8, with D the destination or, with the matte, the matte colour.
template <bool kMatte>
void Mask100_32Sse2(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* m, int n,
                    const BlitConstants& k) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i matte =
        _mm_setr_epi16(static_cast<short>(k.matteBlue), static_cast<short>(k.matteGreen),
                       static_cast<short>(k.matteRed), 0, static_cast<short>(k.matteBlue),
                       static_cast<short>(k.matteGreen), static_cast<short>(k.matteRed), 0);
    // One off the blue, green and red bytes; the fourth stays.
    const __m128i lessOne = _mm_set1_epi32(0x00010101);
    InGroups<4>(d, s, m, n, k, kMatte ? MaskMatte100_32 : Mask100_32,
                [&](std::uint8_t* dp, const std::uint8_t* sp, const std::uint8_t* mp) {
                    const __m128i dv = Load(dp);
                    if constexpr (!kMatte) {
                        // Four clear or four full mask bytes leave (D × 255) >> 8 or
                        // (S × 255) >> 8: the channel less one, 0 staying 0.
                        std::uint32_t four = 0;
                        std::memcpy(&four, mp, 4);
                        if (four == 0) {
                            Store(dp, _mm_subs_epu8(dv, lessOne));
                            return;
                        }
                        if (four == 0xFFFFFFFFu) {
                            Store(dp, KeepFourthByte(_mm_subs_epu8(Load(sp), lessOne), dv));
                            return;
                        }
                    }
                    __m128i aLo;
                    __m128i aHi;
                    SpreadMask4(mp, aLo, aHi);
                    const __m128i behindLo = kMatte ? matte : _mm_unpacklo_epi8(dv, zero);
                    const __m128i behindHi = kMatte ? matte : _mm_unpackhi_epi8(dv, zero);
                    Store(dp, KeepFourthByte(Mix256(Load(sp), behindLo, behindHi, aLo, aHi), dv));
                });
}

// m = c × A div 100, then (S × m + D × (255 − m)) >> 8.
void MaskC32Sse2(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* m, int n,
                 const BlitConstants& k) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i c = _mm_set1_epi16(static_cast<short>(k.opacity));
    InGroups<4>(d, s, m, n, k, MaskC32,
                [&](std::uint8_t* dp, const std::uint8_t* sp, const std::uint8_t* mp) {
                    const __m128i dv = Load(dp);
                    __m128i aLo;
                    __m128i aHi;
                    SpreadMask4(mp, aLo, aHi);
                    const __m128i mixed =
                        Mix256(Load(sp), _mm_unpacklo_epi8(dv, zero), _mm_unpackhi_epi8(dv, zero),
                               Div100(_mm_mullo_epi16(aLo, c)), Div100(_mm_mullo_epi16(aHi, c)));
                    Store(dp, KeepFourthByte(mixed, dv));
                });
}

// (S × c + D × (100 − c)) div 100, skipping key pixels when keyed.
template <bool kKeyed>
void Opacity32Sse2(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* m, int n,
                   const BlitConstants& k) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i c = _mm_set1_epi16(static_cast<short>(k.opacity));
    const __m128i rest = _mm_set1_epi16(static_cast<short>(100 - k.opacity));
    const __m128i marker = _mm_set1_epi32(static_cast<int>(CDibKTO::kTransparent32));
    const auto blend = [&](__m128i sc, __m128i dc) {
        return Div100(_mm_add_epi16(_mm_mullo_epi16(sc, c), _mm_mullo_epi16(dc, rest)));
    };
    InGroups<4>(d, s, m, n, k, Opacity32<kKeyed>,
                [&](std::uint8_t* dp, const std::uint8_t* sp, const std::uint8_t*) {
                    const __m128i sv = Load(sp);
                    const __m128i dv = Load(dp);
                    const __m128i lo =
                        blend(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero));
                    const __m128i hi =
                        blend(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero));
                    const __m128i out = KeepFourthByte(_mm_packus_epi16(lo, hi), dv);
                    Store(dp, kKeyed ? Select(_mm_cmpeq_epi32(sv, marker), dv, out) : out);
                });
}

// The source pixel unless it is the depth's transparent marker.
template <int kDepth>
void KeySse2(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* m, int n,
             const BlitConstants& k) {
    const __m128i marker = kDepth == 16
                               ? _mm_set1_epi16(static_cast<short>(CDibKTO::kTransparent16))
                               : _mm_set1_epi32(static_cast<int>(CDibKTO::kTransparent32));
    InGroups<kDepth / 8>(d, s, m, n, k, kDepth == 16 ? Key16 : Key32,
                         [&](std::uint8_t* dp, const std::uint8_t* sp, const std::uint8_t*) {
                             const __m128i sv = Load(sp);
                             const __m128i keyed = kDepth == 16 ? _mm_cmpeq_epi16(sv, marker)
                                                                : _mm_cmpeq_epi32(sv, marker);
                             Store(dp, Select(keyed, Load(dp), sv));
                         });
}

// The three channels of eight 5-5-5 pixels as field × 8.
struct Channels16 {
    __m128i red;
    __m128i green;
    __m128i blue;
};
[[gnu::always_inline]] inline Channels16 Split555(__m128i v) {
    const __m128i field = _mm_set1_epi16(0x1F);
    return {_mm_slli_epi16(_mm_and_si128(_mm_srli_epi16(v, 10), field), 3),
            _mm_slli_epi16(_mm_and_si128(_mm_srli_epi16(v, 5), field), 3),
            _mm_slli_epi16(_mm_and_si128(v, field), 3)};
}

// divide(S × weight + B × rest) per channel of eight 5-5-5 pixels, put back together with
// bit 15 clear (the results are 5-bit fields).
template <__m128i (*kDivide)(__m128i)>
[[gnu::always_inline]] inline __m128i Mix555(const Channels16& sc, const Channels16& behind,
                                             __m128i weight, __m128i rest) {
    const auto mix = [&](__m128i x, __m128i y) {
        return kDivide(_mm_add_epi16(_mm_mullo_epi16(x, weight), _mm_mullo_epi16(y, rest)));
    };
    return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(mix(sc.red, behind.red), 10),
                                     _mm_slli_epi16(mix(sc.green, behind.green), 5)),
                        mix(sc.blue, behind.blue));
}

// Eight mask bytes as 16-bit lanes.
__m128i LoadMask8(const std::uint8_t* m) {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(m)),
                             _mm_setzero_si128());
}

template <bool kKeyed>
void Opacity16Sse2(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* m, int n,
                   const BlitConstants& k) {
    const __m128i c = _mm_set1_epi16(static_cast<short>(k.opacity));
    const __m128i rest = _mm_set1_epi16(static_cast<short>(100 - k.opacity));
    const __m128i marker = _mm_set1_epi16(static_cast<short>(CDibKTO::kTransparent16));
    InGroups<2>(d, s, m, n, k, Opacity16<kKeyed>,
                [&](std::uint8_t* dp, const std::uint8_t* sp, const std::uint8_t*) {
                    const __m128i sv = Load(sp);
                    const __m128i dv = Load(dp);
                    const __m128i out = Mix555<Div800>(Split555(sv), Split555(dv), c, rest);
                    Store(dp, kKeyed ? Select(_mm_cmpeq_epi16(sv, marker), dv, out) : out);
                });
}

// (S × A + B × (255 − A)) div 2040, with B the destination or, with the matte, the matte colour.
template <bool kMatte>
void Mask100_16Sse2(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* m, int n,
                    const BlitConstants& k) {
    const __m128i full = _mm_set1_epi16(255);
    const Channels16 matte{_mm_set1_epi16(static_cast<short>(k.matteRed)),
                           _mm_set1_epi16(static_cast<short>(k.matteGreen)),
                           _mm_set1_epi16(static_cast<short>(k.matteBlue))};
    InGroups<2>(d, s, m, n, k, kMatte ? MaskMatte100_16 : Mask100_16,
                [&](std::uint8_t* dp, const std::uint8_t* sp, const std::uint8_t* mp) {
                    const __m128i a = LoadMask8(mp);
                    const Channels16 behind = kMatte ? matte : Split555(Load(dp));
                    Store(dp,
                          Mix555<Div2040>(Split555(Load(sp)), behind, a, _mm_sub_epi16(full, a)));
                });
}

// m = c × A div 255, then (S × m + D × (100 − m)) div 800.
void MaskC16Sse2(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* m, int n,
                 const BlitConstants& k) {
    const __m128i hundred = _mm_set1_epi16(100);
    const __m128i c = _mm_set1_epi16(static_cast<short>(k.opacity));
    InGroups<2>(d, s, m, n, k, MaskC16,
                [&](std::uint8_t* dp, const std::uint8_t* sp, const std::uint8_t* mp) {
                    const __m128i a = Div255(_mm_mullo_epi16(LoadMask8(mp), c));
                    Store(dp, Mix555<Div800>(Split555(Load(sp)), Split555(Load(dp)), a,
                                             _mm_sub_epi16(hundred, a)));
                });
}
#endif

// The portable loop for the mode.
RowLoop PortableLoop(const BlitSettings& settings) {
    const bool opaque = settings.opacity == 100;
    switch (settings.depth) {
    case 8:
        // The 8-bit modes ignore the opacity.
        if (settings.useMask) {
            return settings.matte ? Mask8<true> : Mask8<false>;
        }
        return settings.key != CDibKTO::kNoKey ? Key8 : CopyRow<1>;
    case 16:
        if (settings.useMask) {
            if (settings.matte) {
                return opaque ? MaskMatte100_16 : MaskMatteC16;
            }
            return opaque ? Mask100_16 : MaskC16;
        }
        if (settings.key != CDibKTO::kNoKey) {
            return opaque ? Key16 : Opacity16<true>;
        }
        return opaque ? CopyRow<2> : Opacity16<false>;
    default:
        if (settings.useMask) {
            if (settings.matte) {
                return opaque ? MaskMatte100_32 : MaskMatteC32;
            }
            return opaque ? Mask100_32 : MaskC32;
        }
        if (settings.key != CDibKTO::kNoKey) {
            return opaque ? Key32 : Opacity32<true>;
        }
        return opaque ? CopyRow<4> : Opacity32<false>;
    }
}

// The SSE2 loop for the mode when there is one, else the portable one.
RowLoop FastestLoop(const BlitSettings& settings) {
#if defined(__SSE2__)
    const bool opaque = settings.opacity == 100;
    // Opacities outside 0-100 need the limiting only the portable loops do.
    const bool inRange = settings.opacity >= 0 && settings.opacity <= 100;
    const bool keyed = settings.key != CDibKTO::kNoKey;
    if (settings.depth == 32) {
        if (settings.useMask && opaque) {
            return settings.matte ? Mask100_32Sse2<true> : Mask100_32Sse2<false>;
        }
        if (settings.useMask && !settings.matte && inRange) {
            return MaskC32Sse2;
        }
        if (!settings.useMask && keyed) {
            return opaque ? KeySse2<32> : inRange ? Opacity32Sse2<true> : PortableLoop(settings);
        }
        if (!settings.useMask && !opaque && inRange) {
            return Opacity32Sse2<false>;
        }
    } else if (settings.depth == 16) {
        if (settings.useMask && opaque) {
            return settings.matte ? Mask100_16Sse2<true> : Mask100_16Sse2<false>;
        }
        if (settings.useMask && !settings.matte && inRange) {
            return MaskC16Sse2;
        }
        if (!settings.useMask && keyed) {
            return opaque ? KeySse2<16> : inRange ? Opacity16Sse2<true> : PortableLoop(settings);
        }
        if (!settings.useMask && !opaque && inRange) {
            return Opacity16Sse2<false>;
        }
    }
#endif
    return PortableLoop(settings);
}

} // namespace

void BlitPixels(const BlitRows& rows, const BlitSettings& settings, BlitPath path) {
    BlitConstants k;
    k.opacity = settings.opacity;
    k.key8 = static_cast<std::uint8_t>(settings.key & 0xFF);
    const int red = static_cast<int>(settings.matteColor & 0xFF);
    const int green = static_cast<int>((settings.matteColor >> 8) & 0xFF);
    const int blue = static_cast<int>((settings.matteColor >> 16) & 0xFF);
    k.matteRed = red;
    k.matteGreen = green;
    k.matteBlue = blue;
    k.matteIndex8 = QuantizeToDisplay(red, green, blue);

    // The mode is chosen here, once; the loop below only walks rows.
    const RowLoop loop =
        path == BlitPath::Portable ? PortableLoop(settings) : FastestLoop(settings);
    std::uint8_t* d = rows.destination;
    const std::uint8_t* s = rows.source;
    const std::uint8_t* m = rows.mask;
    for (int row = 0; row < rows.height; ++row) {
        loop(d, s, m, rows.width, k);
        d += rows.destinationStride;
        s += rows.sourceStride;
        if (m != nullptr) {
            m += rows.maskStride;
        }
    }
}

} // namespace showsaver
