// What serving the compressed interface costs: every embedded document expanded as the
// window loads it, against a baseline copy of the same expanded bytes, run side by side.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "storage/documents.h"

namespace {

using Clock = std::chrono::steady_clock;

// Returns the fastest round in milliseconds, not the mean, so a round slowed by other load on the
// machine does not skew the figure.
template <typename Work>
double best_of(int rounds, Work work) {
  // Larger than a real timing, so the first round replaces it; with `rounds` at 0 it would be
  // returned as it is.
  double best = 1e300;
  for (int i = 0; i < rounds; ++i) {
    const auto start = Clock::now();
    work();
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main() {
  const quillcut::DocumentSet set = quillcut::embedded_documents();
  std::vector<std::string> expanded;
  std::size_t compressed_bytes = 0;
  for (const auto& document : set.documents) {
    // Expanded once outside the timing, to give the copy baseline its input and the totals their
    // sizes.
    expanded.push_back(quillcut::serve_document(set, document.path).value().body);
    compressed_bytes += document.size;
  }
  std::size_t total = 0;
  for (const auto& body : expanded) total += body.size();

  // Writes to a volatile must be carried out, which keeps the compiler from dropping the timed
  // work as unused.
  volatile std::size_t sink = 0;
  const double serve_ms = best_of(20, [&] {
    for (const auto& document : set.documents) sink = sink + quillcut::serve_document(set, document.path)->body.size();
  });
  const double copy_ms = best_of(20, [&] {
    for (const auto& body : expanded) sink = sink + std::string(body).size();
  });

  std::printf("documents: %zu files, %.1f KiB stored as %.1f KiB\n", set.documents.size(), total / 1024.0,
              compressed_bytes / 1024.0);
  std::printf("documents: serve all %.3f ms, baseline copy %.3f ms, ratio %.1fx\n", serve_ms, copy_ms,
              serve_ms / copy_ms);
  return 0;
}
