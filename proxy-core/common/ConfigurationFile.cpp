/*
 * Stores a JSON configuration on disk and reads files back as raw text. Writing streams the JSON
 * through a descriptor-backed buffer into a new file next to the target, and renames it over the
 * target only after flush and close have succeeded, so a failed write leaves the old file in
 * place. Both directions report failure as text and leave parsing to the caller.
 */
#include "common/ConfigurationFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <ostream>
#include <random>
#include <streambuf>

namespace velqor::proxycore {

namespace {

namespace fs = std::filesystem;

// An output stream buffer over a file descriptor; keeps the first error.
class DescriptorStreamBuffer : public std::streambuf {
  public:
    explicit DescriptorStreamBuffer(int fd) : fd_(fd) {
        setp(buffer_.data(), buffer_.data() + buffer_.size());
    }

    int error() const { return error_; }

  protected:
    // Called when the buffer is full: the pending bytes go out first, then c becomes the first
    // byte of the emptied buffer. An eof argument asks only for the draining.
    int_type overflow(int_type c) override {
        if (!drain()) {
            return traits_type::eof();
        }
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }

    int sync() override { return drain() ? 0 : -1; }

  private:
    bool drain() {
        const char* data = pbase();
        std::size_t left = static_cast<std::size_t>(pptr() - pbase());
        while (left > 0 && error_ == 0) {
            const ssize_t written = ::write(fd_, data, left);
            // A signal before anything was written is no failure, so the same bytes are tried
            // again.
            if (written < 0 && errno == EINTR) {
                continue;
            }
            // A result of zero sets no errno; it counts as EIO, since trying again could loop for
            // ever.
            if (written <= 0) {
                error_ = written < 0 ? errno : EIO;
                break;
            }
            // write may take only part of the data, so the loop goes on from where it stopped.
            data += written;
            left -= static_cast<std::size_t>(written);
        }
        // The buffer is emptied even after an error. The bytes are lost then, but error_ stays set
        // and each later drain fails, so the stream cannot look healthy again.
        setp(buffer_.data(), buffer_.data() + buffer_.size());
        return error_ == 0;
    }

    int fd_;
    int error_ = 0;
    std::array<char, 64 * 1024> buffer_{};
};

}  // namespace

std::string ConfigurationFile::writeAtomically(const std::string& path,
                                               const nlohmann::ordered_json& configuration) {
    std::error_code error;
    const fs::path target(path);
    if (target.has_parent_path()) {
        fs::create_directories(target.parent_path(), error);
    }
    static thread_local std::mt19937_64 engine{std::random_device{}()};
    // The temporary file shares the target's directory because a rename cannot cross file systems.
    // The random suffix keeps concurrent writers of one path apart.
    const fs::path temporary = target.string() + ".write-" + std::to_string(engine());
    {
        // O_EXCL refuses a name that already exists, so another writer's file or a link is never
        // written through.
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            return "write " + path + ": " + std::strerror(errno);
        }
        DescriptorStreamBuffer buffer(fd);
        std::ostream out(&buffer);
        out << std::setw(2) << configuration;
        out.flush();
        // The buffer's errno is preferred because the stream itself knows only that it failed. EIO
        // covers a stream failure without a recorded cause.
        const int code = buffer.error() != 0 ? buffer.error() : (out ? 0 : EIO);
        // close can be the first call to report a failed write. An earlier error takes precedence
        // and is returned below.
        if (::close(fd) != 0 && code == 0 && errno != EINTR) {
            fs::remove(temporary, error);
            return "write " + path + ": " + std::strerror(errno);
        }
        if (code != 0) {
            fs::remove(temporary, error);
            return "write " + path + ": " + std::strerror(code);
        }
    }
    fs::rename(temporary, target, error);
    if (error) {
        fs::remove(temporary, error);
        return "write " + path + ": " + error.message();
    }
    return {};
}

ConfigurationFile::Read ConfigurationFile::read(const std::string& path) {
    std::error_code error;
    if (path.empty()) {
        return {std::nullopt, "config path is empty"};
    }
    // Directories and other special files are turned away here too, with the same words as a
    // missing file.
    if (!fs::is_regular_file(path, error)) {
        return {std::nullopt, "open " + path + ": no such file or directory"};
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return {std::nullopt, "open " + path + ": " + std::strerror(errno)};
    }
    // One allocation of the file's size: a profile of megabytes is not
    // grown and copied on its way in.
    const auto size = fs::file_size(path, error);
    std::string content;
    // The size is only a first guess: a failed look-up starts from zero, and a file that shrank is
    // cut to what was read.
    content.resize(error ? 0 : static_cast<std::size_t>(size));
    in.read(content.data(), static_cast<std::streamsize>(content.size()));
    content.resize(static_cast<std::size_t>(in.gcount()));
    // The last piece is usually short, which makes read fail while gcount is still above zero; the
    // second condition keeps those bytes.
    for (char piece[4096]; in.read(piece, sizeof piece) || in.gcount() > 0;) {
        content.append(piece, static_cast<std::size_t>(in.gcount()));  // grew meanwhile
    }
    return {std::move(content), {}};
}

}  // namespace velqor::proxycore
