// The hand-over of the single-instance lock. A holder that is willing to step aside (the
// background monitor) listens on a Unix socket beside the lock file, in the data folder; a copy
// that finds the lock of that folder held asks there. Both ends make sure the peer runs as the same
// user, and the asker that the peer is the process the lock file names.
//
// The exchange: the asker connects and writes "yield\n"; the holder saves its work, closes the
// adapters, releases the lock and answers "released\n"; the asker takes the lock and hangs up,
// which tells the holder that the lock has its new holder.
//
// A holder that does not step aside (the window) answers another request instead: the asker
// writes "raise\n", the holder brings its window to the front and answers "raised\n".
#pragma once

#include <functional>
#include <string>

namespace qs {

// "<folder>/quillstream-yield.sock", beside the lock of the data folder `folder`.
std::string HandOverSocketPath(const std::string& folder);

// The holder's end.
class HandOverListener {
 public:
  HandOverListener() = default;
  ~HandOverListener();
  HandOverListener(const HandOverListener&) = delete;
  HandOverListener& operator=(const HandOverListener&) = delete;

  // Starts listening beside the lock of `folder` (the caller holds it). A socket left behind by an
  // earlier holder is replaced; anything else at the path, or a socket of another user, is left
  // alone and gives false with `error` saying why.
  bool Listen(const std::string& folder, std::string& error);
  // Stops listening and removes the socket; a request being answered stays open.
  void StopListening();

  // Whether a process of this user asked to step aside; never waits for a connection. The
  // request stays open for Released.
  bool Asked();
  // The asking process's id (0 when none asked).
  int AskerPid() const { return askerPid_; }
  // Tells the asker that the lock is free and waits until it hangs up (it then holds the lock),
  // at most `timeoutMs`.
  void Released(int timeoutMs);

  // Answers every waiting request of this user to raise the window with "raised\n"; other
  // requests are turned away. True when there was one. Never waits for a connection.
  bool AnswerRaise();
  // The listening socket, to watch for connections (-1 when not listening).
  int Fd() const { return listenFd_; }

 private:
  // The next waiting connection of this user that wrote `request`, with its process id in `pid`;
  // others are closed. -1 when nobody is waiting.
  int AcceptRequest(const char* request, int& pid);

  std::string path_;  // the socket's path while listening
  int listenFd_ = -1;
  int askerFd_ = -1;
  int askerPid_ = 0;
};

// Asks the holder of the lock of `folder` (`holder`, its process id; 0 when unknown) to step
// aside. When it
// answers within `timeoutMs` that it released the lock, `takeLock` runs before the connection is
// closed, and its result is returned; false when no holder listens, the peer is not the holder
// of this user, or no answer came in time.
bool AskHolderToStepAside(const std::string& folder, int holder, int timeoutMs,
                          const std::function<bool()>& takeLock);

// Asks the holder of the lock of `folder` (`holder`, its process id; 0 when unknown) to raise its
// window. True when it answered within `timeoutMs` that it did.
bool AskHolderToRaise(const std::string& folder, int holder, int timeoutMs);

}  // namespace qs
