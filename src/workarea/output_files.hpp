// The names of the 22 files the program writes into the current directory, each written out once
// here: the stages open them by these names, the closing summary lists them, and the channel
// set-up refuses an input that is one of them.
#pragma once

#include <array>

namespace vibfrf::files {

// A channel's spectrum (f, re, im), its magnitude on all m lines, and its one-sided magnitude on
// the lower m/2 lines (doubled).
struct ChannelFiles {
  const char* spectrum;
  const char* two_sided_magnitude;
  const char* one_sided_magnitude;
};
inline constexpr ChannelFiles force{"fft_1.out", "fft_half_1.out", "fft_full_1.out"};
inline constexpr ChannelFiles acceleration{"fft_2.out", "fft_half_2.out", "fft_full_2.out"};

// Two-sided spectra: channel a is the force, b the acceleration turned displacement.
inline constexpr const char* sab = "cross_spectrum_sab.out";
inline constexpr const char* sba = "cross_spectrum_sba.out";
inline constexpr const char* saa = "cross_spectrum_saa.out";
inline constexpr const char* sbb = "cross_spectrum_sbb.out";
// One-sided spectra.
inline constexpr const char* gab = "cross_spectrum_gab.out";
inline constexpr const char* gba = "cross_spectrum_gba.out";
inline constexpr const char* gaa = "cross_spectrum_gaa.out";
inline constexpr const char* gbb = "cross_spectrum_gbb.out";
// The frequency response functions, their magnitude and phase, and the coherence.
inline constexpr const char* h1 = "H1.out";
inline constexpr const char* h2 = "H2.out";
inline constexpr const char* h1_mp = "H1_mp.out";
inline constexpr const char* h2_mp = "H2_mp.out";
inline constexpr const char* coherence = "coherence.out";
// The h1 impulse response (complex, and its real part), and the file that is left empty.
inline constexpr const char* complex_impulse_h1 = "complex_impulse_h1.out";
inline constexpr const char* impulse_h1 = "impulse_h1.out";
inline constexpr const char* temp2 = "temp2.out";

}  // namespace vibfrf::files

namespace vibfrf {

// Every file the program writes.
inline constexpr std::array<const char*, 22> output_file_names = {
    files::force.spectrum,
    files::force.two_sided_magnitude,
    files::force.one_sided_magnitude,
    files::acceleration.spectrum,
    files::acceleration.two_sided_magnitude,
    files::acceleration.one_sided_magnitude,
    files::sab,
    files::sba,
    files::saa,
    files::sbb,
    files::gab,
    files::gba,
    files::gaa,
    files::gbb,
    files::h1,
    files::h2,
    files::h1_mp,
    files::h2_mp,
    files::coherence,
    files::complex_impulse_h1,
    files::impulse_h1,
    files::temp2};

}  // namespace vibfrf
