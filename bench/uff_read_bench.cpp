// How fast vibfrf-lab reads dataset 58: a universal file of about 300 MB in ASCII (real double
// time records, 4E20.12) and one in binary 58b, each read whole (read_file_bytes) and parsed
// (parse_uff58), against the speed of the disk itself, read past the page cache with O_DIRECT.
//   uff_read_bench [FOLDER] [REPEATS]   (default: uff-bench-files beside the program, 5)
// The files are made on the first run and kept.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lab/io/file_bytes.hpp"
#include "lab/io/uff58_read.hpp"
#include "lab/io/uff58_write.hpp"

namespace {

using namespace vibfrf::lab;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// 64 time records of `points` samples each: a decaying ring with a little deterministic noise.
void make_file(const std::filesystem::path& file, std::size_t points, UffEncoding encoding) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  std::uint64_t state = 88172645463325252ull;
  for (int k = 0; k < 64; ++k) {
    Uff58Record r;
    r.id_lines = {"benchmark record " + std::to_string(k + 1), "NONE", "NONE", "NONE", "NONE"};
    r.function_type = uff_function::time_response;
    r.response = {k + 1, 3};
    r.abscissa_increment = 1.0 / 51200;
    r.abscissa = {uff_data::time, 0, 0, 0, "Time", "s"};
    r.ordinate = {uff_data::acceleration, 0, 0, 0, "Acceleration", "m/s^2"};
    r.re.resize(points);
    for (std::size_t i = 0; i < points; ++i) {
      state ^= state << 13, state ^= state >> 7, state ^= state << 17;
      const double t = static_cast<double>(i) / 51200;
      const double noise = static_cast<double>(state >> 11) * 0x1p-53 - 0.5;
      r.re[i] = std::exp(-3 * t) * std::sin(628.3 * t) + 1e-3 * noise;
    }
    std::string text;
    append_uff58(text, r, encoding);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  out.flush();
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", file.c_str());
    std::exit(1);
  }
}

// The disk's own speed: the file read in 8 MiB blocks with O_DIRECT, past the page cache.
double direct_read_seconds(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_DIRECT);
  if (fd < 0) return NAN;
  constexpr std::size_t block = 8 << 20;
  void* buffer = nullptr;
  if (posix_memalign(&buffer, 4096, block) != 0) return NAN;
  const auto start = Clock::now();
  while (::read(fd, buffer, block) > 0) {
  }
  const double s = seconds_since(start);
  std::free(buffer);
  ::close(fd);
  return s;
}

struct Figures {
  double median, low, high;
};
Figures figures(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v.front(), v.back()};
}

void report(const char* what, double megabytes, const std::vector<double>& times) {
  const Figures f = figures(times);
  std::printf("  %-34s median %7.3f s (%6.0f MB/s), spread %.3f to %.3f s\n", what, f.median,
              megabytes / f.median, f.low, f.high);
}

void bench(const char* name, const std::filesystem::path& file, int repeats) {
  const double megabytes = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
  std::printf("%s: %s, %.0f MB\n", name, file.filename().c_str(), megabytes);
  std::vector<double> disk, whole, parse;
  std::size_t values = 0;
  for (int k = 0; k < repeats; ++k) {
    disk.push_back(direct_read_seconds(file));
    auto start = Clock::now();
    const FileBytes bytes = read_file_bytes(file);
    const auto parsing = Clock::now();
    const Uff58File read = parse_uff58(bytes, file);
    parse.push_back(seconds_since(parsing));
    whole.push_back(seconds_since(start));
    values = 0;
    for (const Uff58Record& r : read.records) values += r.points();
  }
  report("disk, O_DIRECT", megabytes, disk);
  report("read_file_bytes + parse_uff58", megabytes, whole);
  report("parse_uff58 alone, in memory", megabytes, parse);
  std::printf("  %zu values; %.0f M values/s parsed\n", values,
              static_cast<double>(values) / 1e6 / figures(parse).median);
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path folder =
      argc > 1 ? std::filesystem::path(argv[1])
               : std::filesystem::absolute(argv[0]).parent_path() / "uff-bench-files";
  const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  std::filesystem::create_directories(folder);
  const std::filesystem::path ascii = folder / "time_ascii.uff";
  const std::filesystem::path binary = folder / "time_58b.uff";
  // 64 records of 230000 samples: 297 MB in ASCII; 585000 samples: 300 MB in 58b.
  if (!std::filesystem::exists(ascii)) make_file(ascii, 230000, UffEncoding::ascii);
  if (!std::filesystem::exists(binary))
    make_file(binary, 585000, UffEncoding::binary_little_endian);
  ::sync();
  bench("ASCII 58", ascii, repeats);
  bench("binary 58b", binary, repeats);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak resident memory %.0f MB\n", static_cast<double>(usage.ru_maxrss) / 1024);
}
