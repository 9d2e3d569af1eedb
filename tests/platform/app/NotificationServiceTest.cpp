/*
 * Follows messages from NotifyChannel, the sending side, to NotificationService, the receiving
 * side in the game. A message goes through a socket when a game is listening and otherwise waits
 * as an inbox file. The service passes each message to a callback, which here reads the fixture's
 * ready flag and appends to seen, so tests steer and observe it through those two fields. Inbox
 * files are taken up during PollEvents, but socket messages first cross a worker thread, so those
 * tests have to poll repeatedly. XDG_RUNTIME_DIR must be set before a service is made, since the
 * socket's folder is found under it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#include "platform/app/NotificationService.h"
#include "platform/app/NotifyChannel.h"
#include "platform/app/UnixSocket.h"
#include "platform/core/Log.h"

using namespace tv;
namespace fs = std::filesystem;
using Outcome = NotificationService::Outcome;

namespace {
// A data folder and a runtime folder of the test's own, so no real game is reached.
class NotificationServiceTest : public testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    std::random_device rd;
    // The random suffix keeps test processes that run at the same time out of each other's
    // folders.
    root = fs::temp_directory_path() / ("tv-notify-" + std::to_string(rd()));
    data = root / "data";
    fs::create_directories(data);
    fs::create_directories(root / "run");
    setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    // The error_code form does not throw, so a failed removal cannot skip the echo reset below.
    fs::remove_all(root, ec);
    Log::SetEcho(true);
  }

  // Handles "bad..." as a rejection and everything else as applied, unless not ready.
  std::unique_ptr<NotificationService> Service() {
    // The callback captures this, so a service must be gone before the fixture is. Later means the
    // message is neither taken nor refused and will be offered again.
    return std::make_unique<NotificationService>(data, [this](const std::string& m, std::string& why) {
      if (!ready) return Outcome::Later;
      if (m.starts_with("bad")) {
        why = "bad";
        return Outcome::Rejected;
      }
      seen.push_back(m);
      return Outcome::Applied;
    });
  }
  // The worker reads sockets on its own thread: a few frames until it has handed over.
  void PollUntil(NotificationService& s, size_t count) {
    // The count covers applied and rejected messages together, since the service was made. The
    // wait gives up after 200 rounds of 10 ms, about two seconds, without failing by itself; the
    // caller's own checks report what did not arrive.
    for (int i = 0; i < 200 && seen.size() + s.Rejected() < count; ++i) {
      s.PollEvents(engine);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  static std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    // With the error_code a missing folder gives an empty list instead of an exception. The names
    // are sorted because directory order is unspecified.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
      if (e.is_regular_file()) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path root, data;
  Engine engine;
  bool ready = true;
  std::vector<std::string> seen;
};
}  // namespace

TEST_F(NotificationServiceTest, InboxFilesWaitUntilTheGameIsReadyThenApplyInOrder) {
  for (const char* m : {"first", "bad one", "third"})
    ASSERT_EQ(NotifyChannel::Enqueue(data, m).Result, NotifyChannel::Delivery::Kind::Queued);
  // A file still being written and a file past the size limit.
  std::ofstream(NotifyChannel::InboxDir(data) / ".half.json.part") << "x";
  // The name of nines sorts after the queued files, which lets the test expect it as the second
  // rejected name. The body is one byte over the limit, the smallest size that must be refused.
  std::ofstream(NotifyChannel::InboxDir(data) / "99999999999999999999-big.json")
      << std::string(NotifyChannel::kMaxBytes + 1, ' ');
  ready = false;
  auto service = Service();
  // Polled twice, so that a first poll which used up waiting messages would show. Five files were
  // written and four are expected to remain: the oversized one is refused for its size, which does
  // not depend on the game being ready.
  service->PollEvents(engine);
  service->PollEvents(engine);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(Names(NotifyChannel::InboxDir(data)).size(), 4u) << "nothing is removed before it is applied";
  ready = true;
  service->PollEvents(engine);
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "third"}));
  EXPECT_EQ(service->Applied(), 2);
  EXPECT_EQ(service->Rejected(), 2);
  EXPECT_EQ(Names(NotifyChannel::InboxDir(data)), std::vector<std::string>{".half.json.part"});
  const std::vector<std::string> rejected = Names(NotifyChannel::RejectedDir(data));
  ASSERT_EQ(rejected.size(), 2u);
  EXPECT_EQ(rejected[1], "99999999999999999999-big.json");
  std::ifstream kept(NotifyChannel::RejectedDir(data) / rejected[0]);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "bad one") << "a refused file is kept as sent";
}

TEST_F(NotificationServiceTest, ARunningGameTakesMessagesThroughItsPrivateSocket) {
  auto service = Service();
  ASSERT_TRUE(service->Listening());
  std::string error;
  const fs::path socket = NotifyChannel::SocketPath(data, error);
  struct stat folder {
  }, file{};
  // The masks keep only the permission bits. Both the folder and the socket must be closed to
  // everyone but their owner.
  ASSERT_EQ(stat(socket.parent_path().c_str(), &folder), 0);
  ASSERT_EQ(stat(socket.c_str(), &file), 0);
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
  EXPECT_EQ(file.st_mode & 0777, 0600u);

  const NotifyChannel::Delivery d = NotifyChannel::Deliver(data, "hello");
  EXPECT_EQ(d.Result, NotifyChannel::Delivery::Kind::Delivered) << d.Error;
  PollUntil(*service, 1);
  EXPECT_EQ(seen, std::vector<std::string>{"hello"});
  // A message that went through the socket must not leave a copy in the inbox, or it would be
  // applied twice.
  EXPECT_FALSE(fs::exists(NotifyChannel::InboxDir(data)));

  // A sender that ignores the limit is cut off and told why.
  UnixSocket::Connection c = UnixSocket::Connect(socket);
  ASSERT_EQ(c.State, UnixSocket::Connection::Kind::Connected) << c.Error;
  std::string reply;
  // Writing to the socket directly goes around the sender's own size check, so the limit on the
  // receiving side is what answers here.
  UnixSocket::SendAndClose(c.Fd, std::string(NotifyChannel::kMaxBytes + 1, '{'), reply, error);
  EXPECT_EQ(reply, "refused: longer than 65536 bytes");
  PollUntil(*service, 2);
  EXPECT_EQ(service->Rejected(), 1);
  EXPECT_EQ(seen.size(), 1u);
  // Deliver refuses the same size itself and reports Failed; the message must not fall back to the
  // inbox as Queued.
  EXPECT_EQ(NotifyChannel::Deliver(data, std::string(NotifyChannel::kMaxBytes + 1, ' ')).Result,
            NotifyChannel::Delivery::Kind::Failed);

  // A second game on the same folder leaves the socket to the first.
  auto second = Service();
  EXPECT_FALSE(second->Listening());
  // Destroying the second service must not remove the socket file, which belongs to the first; the
  // delivery that follows would then be Queued instead of Delivered.
  second.reset();
  EXPECT_EQ(NotifyChannel::Deliver(data, "still there").Result, NotifyChannel::Delivery::Kind::Delivered);
}

TEST_F(NotificationServiceTest, WithNoGameRunningAMessageWaitsInTheInbox) {
  { auto gone = Service(); }  // a game that has quit leaves no socket behind
  const NotifyChannel::Delivery d = NotifyChannel::Deliver(data, "later");
  ASSERT_EQ(d.Result, NotifyChannel::Delivery::Kind::Queued) << d.Error;
  EXPECT_EQ(d.QueuedFile.parent_path(), NotifyChannel::InboxDir(data));
  EXPECT_EQ(Names(NotifyChannel::InboxDir(data)), std::vector<std::string>{d.QueuedFile.filename().string()});
  auto service = Service();
  service->PollEvents(engine);
  EXPECT_EQ(seen, std::vector<std::string>{"later"});
  EXPECT_TRUE(Names(NotifyChannel::InboxDir(data)).empty());
}

TEST_F(NotificationServiceTest, ASocketFolderOthersCanEnterIsNarrowedAndAnotherUsersRefused) {
  const fs::path folder = root / "run" / "tervalis";
  fs::create_directories(folder);
  // The mode is set separately because the umask takes bits away when a folder is created, but not
  // from chmod.
  chmod(folder.c_str(), 0777);
  std::string error;
  // Asking for the path also repairs the folder's mode, which the stat below confirms.
  EXPECT_FALSE(NotifyChannel::SocketPath(data, error).empty()) << error;
  struct stat st {};
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // The skip comes after the narrowing checks, so those still count for an ordinary user. Only
  // root can give the folder away, and root then differs from the new owner.
  if (getuid() != 0) GTEST_SKIP() << "giving the folder to another user needs root";
  ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
  error.clear();
  EXPECT_TRUE(NotifyChannel::SocketPath(data, error).empty());
  EXPECT_NE(error.find("another user"), std::string::npos) << error;
}
