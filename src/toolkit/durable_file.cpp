#include "toolkit/durable_file.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

using path_buf = char[PATH_MAX];
constexpr int max_link_hops = 40;  // as the kernel allows before it calls it a loop
constexpr int max_temp_attempts = 100;

// The reasons of our own, beside the system's errno values (which are all above 0).
constexpr int not_a_file_or_printer = -1;
constexpr int is_a_terminal = -2;

write_outcome failed(record_status status, int error, int written = 0) { return {status, written, error}; }

// ==== the file beside, and the signals that would leave it ==============================================
// The name is made before the file exists, so that a handler only has to unlink it: unlink is safe in a
// signal handler, and nothing else is done there.
path_buf temp_name;
volatile std::sig_atomic_t temp_exists = 0;

constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP};

void remove_temp_and_end(int sig) {
    if (temp_exists) unlink(temp_name);
    signal(sig, SIG_DFL);
    raise(sig);  // delivered as the handler returns, with the default action: the status of that signal
}

// While a file is written beside its place: an ending signal that would end the program as it is
// removes the file first, and the file size limit fails the write (EFBIG) instead of ending the program.
// A signal someone else handles or ignores (the full-screen program's own handlers, nohup) is left to
// them: those handlers let the write finish, and the file is renamed or removed as usual.
class guarded_write {
public:
    guarded_write() {
        for (int i = 0; i < signal_count; ++i) {
            struct sigaction now {};
            sigaction(ending_signals[i], nullptr, &now);
            taken_[i] = now.sa_handler == SIG_DFL;
            if (!taken_[i]) continue;
            struct sigaction ours {};
            ours.sa_handler = remove_temp_and_end;
            sigemptyset(&ours.sa_mask);
            sigaction(ending_signals[i], &ours, &before_[i]);
        }
        struct sigaction now {};
        sigaction(SIGXFSZ, nullptr, &now);
        size_limit_taken_ = now.sa_handler == SIG_DFL;
        if (size_limit_taken_) signal(SIGXFSZ, SIG_IGN);
        sigemptyset(&blocked_);
        for (int sig : ending_signals) sigaddset(&blocked_, sig);
    }
    ~guarded_write() {
        for (int i = 0; i < signal_count; ++i)
            if (taken_[i]) sigaction(ending_signals[i], &before_[i], nullptr);
        if (size_limit_taken_) signal(SIGXFSZ, SIG_DFL);
    }
    guarded_write(const guarded_write&) = delete;
    guarded_write& operator=(const guarded_write&) = delete;

    // The file comes into being, or goes, with no ending signal between that and the flag.
    void hold() { sigprocmask(SIG_BLOCK, &blocked_, &unblocked_); }
    void release() { sigprocmask(SIG_SETMASK, &unblocked_, nullptr); }

private:
    static constexpr int signal_count = sizeof ending_signals / sizeof ending_signals[0];
    bool taken_[signal_count] = {};
    struct sigaction before_[signal_count] = {};
    bool size_limit_taken_ = false;
    sigset_t blocked_, unblocked_;
};

// ==== writing ============================================================================================
// The bytes taken before the first failure; count when all went. errno tells the failure.
int write_all(int fd, const unsigned char* bytes, int count) {
    int done = 0;
    while (done < count) {
        ssize_t n = write(fd, bytes + done, static_cast<std::size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = ENOSPC;
        if (n <= 0) break;
        done += static_cast<int>(n);
    }
    return done;
}

// The length of the directory part of path, its last slash included; 0 for the working directory.
std::size_t dir_length(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? static_cast<std::size_t>(slash - path + 1) : 0;
}

// Follows the symbolic links of the last component, as open would, so that the record goes to the
// file that the link designates and the link stays a link. 0, or the errno of the failure (ELOOP for a
// chain too long).
int resolve_links(const char* name, path_buf& path) {
    if (std::snprintf(path, sizeof path, "%s", name) >= static_cast<int>(sizeof path)) return ENAMETOOLONG;
    for (int hop = 0; hop < max_link_hops; ++hop) {
        struct stat info;
        if (lstat(path, &info) != 0 || !S_ISLNK(info.st_mode)) return 0;  // the caller looks again
        path_buf target;
        ssize_t n = readlink(path, target, sizeof target - 1);
        if (n < 0) return errno;
        const auto length = static_cast<std::size_t>(n);
        target[length] = '\0';
        std::size_t keep = target[0] == '/' ? 0 : dir_length(path);  // a relative link starts beside itself
        if (keep + length >= sizeof path) return ENAMETOOLONG;
        std::memcpy(path + keep, target, length + 1);
    }
    return ELOOP;
}

// A file of our own beside path, created exclusively so that nothing else is written over; its name in
// temp_name.
int create_beside(const char* path, mode_t mode, guarded_write& guard) {
    int dir = static_cast<int>(dir_length(path));
    for (int attempt = 0; attempt < max_temp_attempts; ++attempt) {
        int n = std::snprintf(temp_name, sizeof temp_name, "%.*s.telvanix-%ld-%d.tmp", dir, path,
                              static_cast<long>(getpid()), attempt);
        if (n >= static_cast<int>(sizeof temp_name)) {
            errno = ENAMETOOLONG;
            return -1;
        }
        guard.hold();
        int fd = open(temp_name, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, mode);
        int error = errno;
        temp_exists = fd >= 0;
        guard.release();
        if (fd >= 0 || error != EEXIST) {
            errno = error;
            return fd;
        }
    }
    return -1;
}

// The finished file takes its place: over the old one when replacing, else only where none is, by a
// rename that refuses to replace or, where the file system has no such rename, by a link. 0 or errno.
int put_in_place(const char* path, bool replace) {
    if (replace) return rename(temp_name, path) == 0 ? 0 : errno;
    if (renameat2(AT_FDCWD, temp_name, AT_FDCWD, path, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    if (link(temp_name, path) != 0) return errno;
    unlink(temp_name);
    return 0;
}

// A regular file is written whole beside its place and takes it only when it is complete and on the
// disk: a full disk or a size limit leaves the old file as it was, and a new name empty.
write_outcome write_file(const char* path, const struct stat* old, const unsigned char* bytes, int count) {
    guarded_write guard;
    int fd = create_beside(path, old ? old->st_mode & 07777 : 0666, guard);
    if (fd < 0) return failed(record_status::cannot_open, errno);
    if (old) {
        // The new file takes the old one's owner and then its whole mode, which the umask narrowed
        // at the create (a change of owner clears set-id bits, so the mode comes second). Only root
        // may give a file away; a refusal leaves the file the user's own, which is no harm.
        if (fchown(fd, old->st_uid, old->st_gid) != 0) {}
        if (fchmod(fd, old->st_mode & 07777) != 0) {}
    }
    int written = write_all(fd, bytes, count);
    int error = written == count ? 0 : errno;
    if (!error && fsync(fd) != 0) error = errno;
    if (close(fd) != 0 && !error) error = errno;
    guard.hold();
    if (!error) error = put_in_place(path, old != nullptr);
    if (error) unlink(temp_name);
    temp_exists = 0;
    guard.release();
    if (!error) return {record_status::written, written, 0};
    if (error == EEXIST) return failed(record_status::exists, 0);  // a file appeared meanwhile: it is kept
    return failed(record_status::write_failed, error, written);
}

// A character device such as a printer takes the bytes as they come. A terminal would take them over
// the program's own screen, so it is refused; the open does not wait (a serial line's carrier), and the
// check is made on what was opened.
int open_device(const char* path, int& kind_error);

write_outcome write_device(const char* path, const unsigned char* bytes, int count) {
    int kind_error = 0;
    int fd = open_device(path, kind_error);
    if (fd < 0) return failed(record_status::cannot_open, kind_error);
    int written = write_all(fd, bytes, count);
    int error = written == count ? 0 : errno;
    if (close(fd) != 0 && !error) error = errno;
    if (error) return failed(record_status::write_failed, error, written);
    return {record_status::written, written, 0};
}

// What stands under the name of a stream's file, the last name not followed when it is a link. written
// when it may be written; device tells a character device, existing a file or link that is there.
write_outcome stream_target(const char* name, bool replace, bool& device, struct stat& old, bool& existing) {
    device = existing = false;
    if (name[0] == '\0') return failed(record_status::cannot_open, ENOENT);
    if (lstat(name, &old) != 0) {
        if (errno != ENOENT) return failed(record_status::cannot_open, errno);
        return {record_status::written, 0, 0};
    }
    existing = true;
    // A link to what is no file (a FIFO, a terminal, a device, a directory, as /dev/stdout can be) is
    // taken as what it names: replacing the link would put a page where nobody reads it.
    struct stat target;
    if (S_ISLNK(old.st_mode) && stat(name, &target) == 0 && !S_ISREG(target.st_mode)) old = target;
    if (S_ISCHR(old.st_mode)) {
        device = true;
        return {record_status::written, 0, 0};
    }
    if (S_ISDIR(old.st_mode)) return failed(record_status::cannot_open, EISDIR);
    if (!S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode))
        return failed(record_status::cannot_open, not_a_file_or_printer);
    if (!replace) return failed(record_status::exists, 0);
    if (S_ISREG(old.st_mode) && faccessat(AT_FDCWD, name, W_OK, AT_EACCESS) != 0)
        return failed(record_status::cannot_open, errno);
    return {record_status::written, 0, 0};
}

// A character device opened for writing, a terminal refused; -1 with errno (or our reason) otherwise.
int open_device(const char* path, int& kind_error) {
    kind_error = 0;
    int fd = open(path, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        kind_error = errno;
        return -1;
    }
    struct stat info;
    kind_error = fstat(fd, &info) != 0    ? errno
                 : isatty(fd)             ? is_a_terminal
                 : !S_ISCHR(info.st_mode) ? not_a_file_or_printer
                                          : 0;
    if (kind_error) {
        close(fd);
        return -1;
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);  // a slow device is waited for
    return fd;
}

}  // namespace

write_outcome write_durably(const char* name, const unsigned char* bytes, int count, bool replace) {
    path_buf path;
    if (name[0] == '\0') return failed(record_status::cannot_open, ENOENT);
    if (int error = resolve_links(name, path)) return failed(record_status::cannot_open, error);
    struct stat info;
    if (stat(path, &info) != 0) {
        // Only a missing last name is created: a missing directory or a path through a file is not.
        if (errno != ENOENT) return failed(record_status::cannot_open, errno);
        return write_file(path, nullptr, bytes, count);
    }
    if (S_ISCHR(info.st_mode)) return write_device(path, bytes, count);
    if (S_ISDIR(info.st_mode)) return failed(record_status::cannot_open, EISDIR);
    // A FIFO (whose open would wait for a reader), a socket, a disk: none takes a record.
    if (!S_ISREG(info.st_mode)) return failed(record_status::cannot_open, not_a_file_or_printer);
    if (!replace) return failed(record_status::exists, 0);
    // The rename would pass over a file that its own mode keeps from being written.
    if (faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) != 0) return failed(record_status::cannot_open, errno);
    return write_file(path, &info, bytes, count);
}

const char* reason_of(const write_outcome& outcome) {
    switch (outcome.error) {
    case 0: return outcome.status == record_status::exists ? "the file exists" : "no reason given";
    case not_a_file_or_printer: return "not a file or a printer";
    case is_a_terminal: return "a terminal";
    default: return std::strerror(outcome.error);
    }
}

// ==== a stream ===========================================================================================
struct durable_stream::state {
    std::string name;
    bool replace = false;
    bool beside = false;  // written to a file beside its place, not to a device
    std::FILE* stream = nullptr;
    std::unique_ptr<guarded_write> guard;
};

durable_stream::durable_stream() : state_(std::make_unique<state>()) {}

durable_stream::~durable_stream() {
    if (!state_->stream) return;
    std::fclose(state_->stream);
    if (state_->beside) {
        state_->guard->hold();
        unlink(temp_name);
        temp_exists = 0;
        state_->guard->release();
    }
}

write_outcome durable_stream::check(const char* name, bool replace) {
    bool device = false, existing = false;
    struct stat old;
    write_outcome outcome = stream_target(name, replace, device, old, existing);
    if (outcome.status != record_status::written || !device) return outcome;
    int kind_error = 0;
    int fd = open_device(name, kind_error);
    if (fd < 0) return failed(record_status::cannot_open, kind_error);
    close(fd);
    return outcome;
}

bool durable_stream::identity(const char* name, dev_t& device, ino_t& inode) {
    struct stat info;
    if (lstat(name, &info) != 0) return false;
    device = info.st_dev;
    inode = info.st_ino;
    return true;
}

std::FILE* durable_stream::stream() const { return state_->stream; }

write_outcome durable_stream::open(const char* name, bool replace) {
    bool device = false, existing = false;
    struct stat old;
    write_outcome outcome = stream_target(name, replace, device, old, existing);
    if (outcome.status != record_status::written) return outcome;
    int fd = -1;
    if (device) {
        int kind_error = 0;
        fd = open_device(name, kind_error);
        if (fd < 0) return failed(record_status::cannot_open, kind_error);
    } else {
        state_->guard = std::make_unique<guarded_write>();
        const bool takes_old = existing && S_ISREG(old.st_mode);
        fd = create_beside(name, takes_old ? old.st_mode & 07777 : 0666, *state_->guard);
        if (fd < 0) {
            int error = errno;
            state_->guard.reset();
            return failed(record_status::cannot_open, error);
        }
        if (takes_old) {
            // As for a record: the old file's owner, then its whole mode.
            if (fchown(fd, old.st_uid, old.st_gid) != 0) {}
            if (fchmod(fd, old.st_mode & 07777) != 0) {}
        }
    }
    state_->stream = fdopen(fd, "wb");
    if (!state_->stream) {
        int error = errno;
        close(fd);
        if (!device) unlink(temp_name);
        temp_exists = 0;
        return failed(record_status::cannot_open, error);
    }
    state_->name = name;
    state_->replace = replace;
    state_->beside = !device;
    return {record_status::written, 0, 0};
}

write_outcome durable_stream::finish() {
    std::FILE* f = state_->stream;
    if (!f) return failed(record_status::cannot_open, EBADF);
    state_->stream = nullptr;
    int error = std::fflush(f) != 0 || std::ferror(f) ? (errno ? errno : EIO) : 0;
    if (!error && state_->beside && fsync(fileno(f)) != 0) error = errno;
    if (std::fclose(f) != 0 && !error) error = errno;
    if (!state_->beside)
        return error ? failed(record_status::write_failed, error)
                     : write_outcome{record_status::written, 0, 0};
    guarded_write& guard = *state_->guard;
    guard.hold();
    if (!error) error = put_in_place(state_->name.c_str(), state_->replace);
    if (error) unlink(temp_name);
    temp_exists = 0;
    guard.release();
    if (!error) return {record_status::written, 0, 0};
    if (error == EEXIST) return failed(record_status::exists, 0);
    return failed(record_status::write_failed, error);
}
