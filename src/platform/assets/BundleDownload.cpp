/*
 * Fetches a bundle over HTTP with libcurl into a partial file and renames it into place only after
 * its size, SHA-256 and structure have been checked. Run drives the whole sequence on the calling
 * thread, and Perform does the transfer, with OnBytes writing and hashing the data as it comes in.
 * The State object links that thread to the request's owner: Abort goes in, while Received, Error
 * and Done come out. CheckFile applies the same tests to a file already on disk.
 */
#include "platform/assets/BundleDownload.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>

#include "platform/assets/BundleFile.h"
#include "platform/core/Sha256.h"

namespace tv {

namespace {
const char* const kRefused = "asset server address refused";

std::string Lower(std::string s) {
  // The unsigned char parameter matters: tolower is undefined for negative values, which a plain
  // char above 127 can be.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool IsLoopbackHost(std::string host) {
  // IPv6 hosts are written in brackets in an address, but inet_pton wants them bare.
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  host = Lower(host);
  if (host == "localhost") return true;
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
  return false;
}

// The stream's SHA-256 as it arrives, and the bytes written so far.
struct Transfer {
  int Fd = -1;
  BundleDownloadRequest::State* State = nullptr;
  uint64_t Limit = 0;
  uint64_t Bytes = 0;
  Sha256 Hash = {};
  // Set by OnBytes before it stops the transfer, since libcurl itself would report only a general
  // write error.
  std::string WriteError = {};
};

// libcurl passes 1 as the element size, so n is the byte count. Returning anything other than n
// makes it end the transfer.
size_t OnBytes(char* data, size_t /*one*/, size_t n, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  if (t.State->Abort.load()) return 0;
  // Tested before writing, so the file never outgrows the expected size: with a limit of 100 and
  // 90 bytes held, a block of 20 is rejected whole.
  if (t.Bytes + n > t.Limit) {
    t.WriteError = "the body is longer than the expected " + std::to_string(t.Limit) + " bytes";
    return 0;
  }
  // write may take only part of the block or be interrupted by a signal, so it repeats until all n
  // bytes are out.
  for (size_t done = 0; done < n;) {
    const ssize_t w = ::write(t.Fd, data + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      t.WriteError = errno == ENOSPC ? "the disk is full" : std::string("writing failed: ") + std::strerror(errno);
      return 0;
    }
    done += static_cast<size_t>(w);
  }
  t.Hash.Update(data, n);
  t.Bytes += n;
  t.State->Received.store(t.Bytes);
  return n;
}

// libcurl also calls this while no data arrives, so an abort is noticed during a stall. A nonzero
// result ends the transfer.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(user)->State->Abort.load() ? 1 : 0;
}

// The table and every entry of a written file, by the strict reader.
std::string CheckStructure(const std::filesystem::path& file, uint32_t version) {
  std::string why;
  auto source = BundleFile::FromFile(file);
  if (!source) return "the bundle cannot be read back";
  auto bundle = BundleFile::Open(std::move(source), why);
  if (!bundle) return "not a valid bundle: " + why;
  if (bundle->Version() != version) return "the bundle holds version " + std::to_string(bundle->Version());
  // One buffer is reused for the entries; their contents are read only to prove that they can be.
  std::vector<uint8_t> payload;
  for (const BundleFile::Entry& e : bundle->Entries())
    if (!bundle->Read(e, payload, why)) return "entry \"" + e.Name + "\": " + why;
  return "";
}

std::string HashOfFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return "";
  Sha256 h;
  std::vector<char> buffer(1 << 20);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    // The last read usually comes up short and fails the stream, yet gcount still reports its
    // bytes, so they are hashed before the loop ends.
    if (in.gcount() > 0) h.Update(buffer.data(), static_cast<size_t>(in.gcount()));
  }
  return in.eof() ? Sha256::Hex(h.Finish()) : "";
}

void SyncFolder(const std::filesystem::path& dir) {
  // A rename is lasting only once its folder is flushed too. This is best effort: failures are
  // ignored.
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Why the transfer failed, or empty.
std::string Perform(const BundleDownloadDef& def, Transfer& t) {
  CURL* c = curl_easy_init();
  if (!c) return "the download could not be set up";
  char curlError[CURL_ERROR_SIZE] = {};
  // Zero would make libcurl use its default connect timeout and switch the low speed check off,
  // hence the minimum of one second.
  const long stall = std::max(1, def.StallSeconds);
  curl_easy_setopt(c, CURLOPT_URL, def.Url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);  // a redirect could leave https behind
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, stall);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, stall);
  // This can reject early when the server announces a length; the limit in OnBytes covers a body
  // whose length was not announced.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(def.Expected.Size));
  curl_easy_setopt(c, CURLOPT_USERAGENT, "tervalis");
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, curlError);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBytes);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  const CURLcode rc = curl_easy_perform(c);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(c);
  // Our own reasons come first, because libcurl sees an abort or a failed write merely as a
  // callback that stopped it.
  if (t.State->Abort.load()) return "the download was stopped";
  if (!t.WriteError.empty()) return t.WriteError;
  if (rc == CURLE_HTTP_RETURNED_ERROR) return "the server answered HTTP " + std::to_string(status);
  if (rc == CURLE_OPERATION_TIMEDOUT) return "no bytes arrived for " + std::to_string(stall) + " s";
  if (rc != CURLE_OK) return *curlError ? std::string(curlError) : std::string(curl_easy_strerror(rc));
  // A body without an announced length can end early and still count as success for libcurl.
  if (t.Bytes != def.Expected.Size)
    return "the body ended after " + std::to_string(t.Bytes) + " of " + std::to_string(def.Expected.Size) + " bytes";
  return "";
}
}  // namespace

float BundleDownloadRequest::Progress() const {
  if (IsDone()) return 1.0f;
  // Avoids dividing by zero when no size is expected. Otherwise 3 MB received of 12 MB gives 0.25.
  if (state_->Expected == 0) return 0.0f;
  return std::min(
      1.0f, static_cast<float>(static_cast<double>(state_->Received.load()) / static_cast<double>(state_->Expected)));
}

namespace BundleDownload {

void InitOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Returns an empty string when the address may be used: https to any host, plain http only to this
// machine.
std::string RefusedAddress(const std::string& url) {
  CURLU* u = curl_url();
  if (!u) return kRefused;
  bool allowed = false;
  // With no flags set, libcurl does not guess a scheme, so an address without one is refused.
  if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    char* scheme = nullptr;
    char* host = nullptr;
    if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
      const std::string s = Lower(scheme);
      allowed = s == "https" || (s == "http" && IsLoopbackHost(host));
    }
    curl_free(scheme);
    curl_free(host);
  }
  curl_url_cleanup(u);
  return allowed ? "" : kRefused;
}

std::string CheckFile(const std::filesystem::path& file, uint32_t version, const BundleIntegrity& expected) {
  if (!expected.Known()) return "the bundle's expected size and SHA-256 are not set";
  std::error_code ec;
  const uint64_t size = std::filesystem::file_size(file, ec);
  if (ec) return "no copy of " + file.filename().string();
  // The cheap size test comes before hashing the whole file, and the structure is read only once
  // the hash matches.
  if (size != expected.Size)
    return "size " + std::to_string(size) + " instead of " + std::to_string(expected.Size) + " bytes";
  if (HashOfFile(file) != Lower(expected.Sha256)) return "the SHA-256 does not match";
  return CheckStructure(file, version);
}

void Run(const BundleDownloadDef& def, const std::filesystem::path& part, const std::filesystem::path& target,
         BundleDownloadRequest::State& state) {
  std::error_code ec;
  // Every way out of Run goes through here. Error is written before the release store to Done, so
  // a reader that sees Done with acquire order can read it.
  auto finish = [&](std::string why) {
    if (!why.empty()) std::filesystem::remove(part, ec);
    state.Error = std::move(why);
    state.Done.store(true, std::memory_order_release);
  };
  // Nothing is fetched that could not be checked.
  if (!def.Expected.Known()) return finish("the bundle's expected size and SHA-256 are not set");
  if (std::string refused = RefusedAddress(def.Url); !refused.empty()) return finish(refused);
  // A good copy ends the request without a transfer. A bad one stays where it is until the rename
  // replaces it.
  if (std::filesystem::exists(target, ec) && CheckFile(target, def.Version, def.Expected).empty()) return finish("");
  std::filesystem::create_directories(part.parent_path(), ec);
  const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return finish("cannot write " + part.filename().string() + ": " + std::strerror(errno));
  Transfer t{.Fd = fd, .State = &state, .Limit = def.Expected.Size};
  state.Transferred = true;
  std::string why = Perform(def, t);
  if (why.empty() && Sha256::Hex(t.Hash.Finish()) != Lower(def.Expected.Sha256)) why = "the SHA-256 does not match";
  // The data must be on disk before the rename; otherwise a crash could leave the final name on an
  // incomplete file.
  if (why.empty() && ::fsync(fd) != 0) why = errno == ENOSPC ? "the disk is full" : "the file could not be flushed";
  // The close runs in any case, but its error is kept only if nothing failed earlier.
  if (::close(fd) != 0 && why.empty()) why = "the file could not be closed";
  if (why.empty()) why = CheckStructure(part, def.Version);
  if (why.empty()) {
    // The partial file is in the target's folder when BundleCache calls this, so the rename swaps
    // it in as one step and no half-written bundle appears under the final name.
    std::filesystem::rename(part, target, ec);
    if (ec) why = "the bundle could not be put in place: " + ec.message();
  }
  if (why.empty()) SyncFolder(target.parent_path());
  finish(why);
}

}  // namespace BundleDownload

}  // namespace tv
