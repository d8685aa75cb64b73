// Settings store: reads (from memory, whatever backs the store) and writes to the file.
//   bench_store --benchmark_filter=Read    compare the in-memory and file-backed read figures:
//                                          they should match, since reads never touch the disk.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"

namespace {

constexpr int kKeys = 100;
constexpr int kReads = 10000;

// A data directory for one benchmark, removed afterwards.
struct ScratchDir {
  std::filesystem::path path;
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kb-store-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path = pattern;
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

std::vector<std::string> keys() {
  std::vector<std::string> k;
  for (int i = 0; i < kKeys; ++i) k.push_back("Level " + std::to_string(i) + " best time");
  return k;
}

void fill(kb::SettingsStore& store, const std::vector<std::string>& k) {
  for (int i = 0; i < kKeys; ++i) {
    (void)store.setInt(k[i], i);
    (void)store.setFloat(k[i] + " f", static_cast<float>(i) * 0.5f);
    (void)store.setString(k[i] + " s", "text " + std::to_string(i));
  }
}

void readInts(benchmark::State& state, kb::SettingsStore& store, const std::vector<std::string>& k) {
  for (auto _ : state) {
    long sum = 0;
    for (int i = 0; i < kReads; ++i) sum += store.getInt(k[i % kKeys], -1);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kReads);
}

void BM_Read10kInts_InMemory(benchmark::State& state) {
  auto k = keys();
  auto store = kb::SettingsStore::createInMemory();
  fill(*store, k);
  readInts(state, *store, k);
}
BENCHMARK(BM_Read10kInts_InMemory);

// Fills a store in `dir`, then opens it afresh, so its values come from the file.
std::unique_ptr<kb::SettingsStore> reopenFilled(const ScratchDir& dir, const std::vector<std::string>& k) {
  fill(*kb::SettingsStore::open(dir.path), k);
  return kb::SettingsStore::open(dir.path);
}

void BM_Read10kInts_FileBacked(benchmark::State& state) {
  ScratchDir dir;
  auto k = keys();
  readInts(state, *reopenFilled(dir, k), k);
}
BENCHMARK(BM_Read10kInts_FileBacked);

void BM_Read10kMixed_FileBacked(benchmark::State& state) {
  ScratchDir dir;
  auto k = keys();
  auto store = reopenFilled(dir, k);
  std::vector<std::string> fk, sk;
  for (const auto& key : k) fk.push_back(key + " f"), sk.push_back(key + " s");
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i < kReads; i += 3) {
      sum += store->getInt(k[i % kKeys]);
      sum += store->getFloat(fk[i % kKeys]);
      sum += static_cast<double>(store->getString(sk[i % kKeys]).size());
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kReads);
}
BENCHMARK(BM_Read10kMixed_FileBacked);

// Each write rewrites the whole file (here 300 keys, ~12 KB) with fsync, rename and directory fsync.
void BM_WriteToFile(benchmark::State& state) {
  ScratchDir dir;
  auto k = keys();
  auto store = kb::SettingsStore::open(dir.path);
  fill(*store, k);
  int value = 0;
  for (auto _ : state) {
    if (!store->setInt("Coins", ++value)) state.SkipWithError("write failed");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteToFile)->UseRealTime();

// Baseline for the write above: the same change with no file behind the store.
void BM_WriteInMemory(benchmark::State& state) {
  auto k = keys();
  auto store = kb::SettingsStore::createInMemory();
  fill(*store, k);
  int value = 0;
  for (auto _ : state) benchmark::DoNotOptimize(store->setInt("Coins", ++value));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteInMemory);

}  // namespace
