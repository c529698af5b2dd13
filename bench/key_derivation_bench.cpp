// DeriveNetworkKey beside OpenSSL's EVP_BytesToKey (MD5, the same salt, 1000 iterations). The
// counter "openssl_time_over_ours" of the paired run is the ratio of the two times measured in the
// same iterations: 1 or more means our derivation is at least as fast.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <chrono>
#include <cstring>

#include "crypto/key_derivation.h"

namespace {

const char* kPassword = "ABCD-EFGH-IJKL-MNOP";

void BM_DeriveNetworkKey(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(qs::DeriveNetworkKey(kPassword));
}
BENCHMARK(BM_DeriveNetworkKey);

const unsigned char kSalt[8] = {0x08, 0x85, 0x6D, 0xAF, 0x7C, 0xF5, 0x81, 0x85};

// One 16-byte MD5 chain: an 8-byte DES key and its 8-byte IV.
void OpenSslDerive(unsigned char key[8], unsigned char iv[8]) {
  EVP_BytesToKey(EVP_des_cbc(), EVP_md5(), kSalt, reinterpret_cast<const unsigned char*>(kPassword),
                 static_cast<int>(std::strlen(kPassword)), 1000, key, iv);
}

void BM_EvpBytesToKey(benchmark::State& state) {
  unsigned char key[8], iv[8];
  for (auto _ : state) {
    OpenSslDerive(key, iv);
    benchmark::DoNotOptimize(key);
  }
}
BENCHMARK(BM_EvpBytesToKey);

void BM_DeriveNetworkKeyOverEvpBytesToKey(benchmark::State& state) {
  // Same chain: OpenSSL's key bytes, parity-adjusted, must equal ours.
  unsigned char key[8], iv[8];
  OpenSslDerive(key, iv);
  const uint8_t* ours = qs::DeriveNetworkKey(kPassword);
  for (int i = 0; i < 8; ++i) {
    if ((ours[i] & 0xFE) != (key[i] & 0xFE)) {
      state.SkipWithError("EVP_BytesToKey and DeriveNetworkKey disagree");
      return;
    }
  }
  using Clock = std::chrono::steady_clock;
  Clock::duration oursTime{}, theirsTime{};
  for (auto _ : state) {
    auto start = Clock::now();
    benchmark::DoNotOptimize(qs::DeriveNetworkKey(kPassword));
    auto middle = Clock::now();
    OpenSslDerive(key, iv);
    benchmark::DoNotOptimize(key);
    auto end = Clock::now();
    oursTime += middle - start;
    theirsTime += end - middle;
  }
  if (oursTime.count() > 0)
    state.counters["openssl_time_over_ours"] =
        static_cast<double>(theirsTime.count()) / static_cast<double>(oursTime.count());
}
BENCHMARK(BM_DeriveNetworkKeyOverEvpBytesToKey);

}  // namespace

BENCHMARK_MAIN();
