#include "handoff/run/StepFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "handoff/run/RunError.h"
#include "handoff/run/StepWords.h"

namespace handoff {

namespace fs = std::filesystem;

namespace {

// What a step makes, each relative to the folder: its outputs and the file its standard output
// goes to.
std::vector<std::string> OutputsOf(const Step &step) {
    std::vector<std::string> names = step.outputs;
    if (!step.standardOutput.empty() &&
        std::find(names.begin(), names.end(), step.standardOutput) == names.end()) {
        names.push_back(step.standardOutput);
    }
    return names;
}

// The names a step makes or writes, each relative to the folder.
std::vector<std::string> NamesOf(const Step &step) {
    std::vector<std::string> names = OutputsOf(step);
    for (const FileToWrite &file : step.writes) {
        names.push_back(file.name);
    }
    return names;
}

// A name is a plain relative path below the folder: no "..", ".", empty part or root, and
// never the run's own folder.
bool IsPlainName(const std::string &name) {
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos) {
        return false;
    }
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t slash = std::min(name.find('/', start), name.size());
        const std::string_view part(name.data() + start, slash - start);
        if (part.empty() || part == "." || part == ".." || (start == 0 && part == kRecordFolder)) {
            return false;
        }
        start = slash + 1;
    }
    return true;
}

// One of the two names is the other or lies inside it.
bool Overlap(const std::string &a, const std::string &b) {
    const auto &[shorter, longer] = a.size() <= b.size() ? std::tie(a, b) : std::tie(b, a);
    return longer == shorter || (longer.starts_with(shorter) && longer[shorter.size()] == '/');
}

// Removes what lies at `name` inside `dir` (a file or a whole folder), without following a
// symbolic link out of the folder on the way there. Answers the failure, or 0.
int RemoveInside(const fs::path &dir, const std::string &name) {
    std::error_code error;
    fs::path path = dir;
    const fs::path relative(name);
    for (auto part = relative.begin(); part != relative.end(); ++part) {
        path /= *part;
        const auto status = fs::symlink_status(path, error);
        if (error || status.type() == fs::file_type::not_found) {
            return error && error != std::errc::no_such_file_or_directory ? error.value() : 0;
        }
        if (std::next(part) != relative.end() && status.type() != fs::file_type::directory) {
            return ENOTDIR;  // a link or a file on the way: what lies beyond is not ours
        }
    }
    fs::remove_all(path, error);
    return error ? error.value() : 0;
}

// A file descriptor closed when it goes.
struct OpenFile {
    explicit OpenFile(int descriptor) : fd(descriptor) {}
    ~OpenFile() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;
    int fd;
};

void WriteAll(int fd, std::string_view bytes, const fs::path &path) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            throw RunError(FileFailure(FileAction::Write, path, ErrnoText(errno)));
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void SyncPath(const fs::path &path, int flags) {
    const OpenFile file(::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW));
    if (file.fd < 0 || ::fsync(file.fd) != 0) {
        throw RunError(FileFailure(FileAction::Sync, path, ErrnoText(errno)));
    }
}

void SyncFolder(const fs::path &path) {
    SyncPath(path, O_RDONLY | O_DIRECTORY);
}

// Every file an output holds (the output itself, or the files of a folder) reaches the disk.
void SyncOutput(const fs::path &path) {
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(path, error))) {
        SyncPath(path, O_RDONLY);
        return;
    }
    for (auto it = fs::recursive_directory_iterator(path, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const auto status = it->symlink_status(error);
        if (!error && (fs::is_regular_file(status) || fs::is_directory(status))) {
            SyncPath(it->path(), O_RDONLY);
        }
    }
    if (error) {
        throw RunError(FileFailure(FileAction::Sync, path, error.message()));
    }
    SyncFolder(path);
}

void MakeFolders(const fs::path &path) {
    std::error_code error;
    fs::create_directories(path, error);
    if (error) {
        throw RunError(FileFailure(FileAction::MakeFolder, path, error.message()));
    }
}

// A new file inside the folder; a file of that name left over was removed before.
void WriteNewFile(const fs::path &dir, const FileToWrite &file) {
    const fs::path path = dir / file.name;
    const OpenFile out(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644));
    if (out.fd < 0) {
        throw RunError(FileFailure(FileAction::Write, path, ErrnoText(errno)));
    }
    WriteAll(out.fd, file.text, path);
}

void AppendField(std::string &out, std::string_view tag, std::string_view value) {
    out.append(tag).append(" ").append(std::to_string(value.size())).append("\n");
    out.append(value).append("\n");
}

// What the record holds: all that makes the step what it is, so that a step whose command
// changed since (another bitrate) counts as not finished.
// The file a step reads as its standard input as it is now (its size and when it was last
// written), so that a step whose input was made again since (a pass run again at a lower
// bitrate) counts as not finished.
std::string InputIdentity(const fs::path &dir, const Step &step) {
    struct stat status {};
    if (::stat((dir / step.standardInput).c_str(), &status) != 0) {
        return "missing";
    }
    return std::to_string(status.st_size) + " " + std::to_string(status.st_mtim.tv_sec) + "." +
           std::to_string(status.st_mtim.tv_nsec);
}

std::string Fingerprint(const fs::path &dir, const Step &step) {
    std::string out = "discplan-make record 1\n";
    for (const std::string &argument : step.arguments) {
        AppendField(out, "argument", argument);
    }
    for (const std::string &output : step.outputs) {
        AppendField(out, "output", output);
    }
    for (const FileToWrite &file : step.writes) {
        AppendField(out, "write", file.name);
        AppendField(out, "text", file.text);
    }
    AppendField(out, "progress", step.progress ? "yes" : "no");
    // Only when set, so that the records of steps without them read as before.
    for (const auto &[tag, name] :
         {std::pair{"input", &step.standardInput}, std::pair{"output-stream", &step.standardOutput},
          std::pair{"adds-from", &step.addsFrom}}) {
        if (!name->empty()) {
            AppendField(out, tag, *name);
        }
    }
    if (!step.standardInput.empty()) {
        AppendField(out, "input-file", InputIdentity(dir, step));
    }
    if (step.work) {
        AppendField(out, "in-program", "yes");
    }
    return out;
}

}  // namespace

void StepFolder::Prepare() {
    std::error_code error;
    const auto status = fs::status(m_dir, error);
    if (status.type() == fs::file_type::not_found) {
        MakeFolders(m_dir);
    } else if (error) {
        throw RunError(FileFailure(FileAction::LookInto, m_dir, error.message()));
    } else if (!fs::is_directory(status)) {
        throw RunError(NotAFolder(m_dir));
    } else {
        CheckOwnFolder();
    }
    fs::create_directory(m_dir / kRecordFolder, error);
    if (error) {
        throw RunError(FileFailure(FileAction::MakeFolder, m_dir / kRecordFolder, error.message()));
    }
}

// A folder holding our record folder is one we made: what else it holds is ours too.
void StepFolder::CheckOwnFolder() const {
    std::error_code error;
    if (fs::is_directory(fs::symlink_status(m_dir / kRecordFolder, error))) {
        return;
    }
    const bool empty = fs::is_empty(m_dir, error);
    if (error) {
        throw RunError(FileFailure(FileAction::LookInto, m_dir, error.message()));
    }
    if (!empty) {
        throw RunError(NotOurFolder(m_dir));
    }
}

void StepFolder::CheckNames(const Step &step) {
    if (step.arguments.empty() || step.arguments.front().empty()) {
        throw std::invalid_argument("a step needs a program to run: " + step.Key());
    }
    std::vector<std::string> names = NamesOf(step);
    for (const std::string *read : {&step.standardInput, &step.addsFrom}) {
        if (!read->empty()) {
            names.push_back(*read);
        }
    }
    for (const std::string &name : names) {
        if (!IsPlainName(name)) {
            throw RunError(NameOutsideFolder(step, name));
        }
    }
}

void StepFolder::CheckAllSteps(const std::vector<Step> &steps) {
    std::set<std::string> keys;
    std::vector<std::string> claimed;
    for (const Step &step : steps) {
        CheckNames(step);
        if (!keys.insert(step.Key()).second) {
            throw std::invalid_argument("two steps share the record " + step.Key());
        }
        const std::vector<std::string> names = NamesOf(step);
        for (const std::string &name : names) {
            for (const std::string &other : claimed) {
                if (Overlap(name, other)) {
                    throw RunError(NameMadeTwice(name.size() <= other.size() ? name : other));
                }
            }
        }
        claimed.insert(claimed.end(), names.begin(), names.end());
    }
}

std::string StepFolder::RecordName(const Step &step) const {
    return std::string(kRecordFolder) + "/" + step.Key() + ".done";
}

bool StepFolder::IsFinished(const Step &step) const {
    CheckNames(step);
    const std::optional<std::string> record = ReadRecord(RecordName(step));
    return record && *record == Fingerprint(m_dir, step) && !MissingOutput(step);
}

void StepFolder::Forget(const Step &step) const {
    CheckNames(step);
    std::error_code error;
    if (fs::remove(m_dir / RecordName(step), error)) {
        SyncFolder(m_dir / kRecordFolder);
    }
    if (error) {
        throw RunError(RecordRemoveFailure(step, error.message()));
    }
    for (const std::string &name : NamesOf(step)) {
        if (const int failure = RemoveInside(m_dir, name); failure != 0) {
            throw RunError(LeftoverFailure(step, name, failure));
        }
    }
}

void StepFolder::MakeReady(const Step &step) const {
    // Tools make files, not the folders around them; made after Forget() found no link on the
    // way.
    for (const std::string &name : NamesOf(step)) {
        MakeFolders((m_dir / name).parent_path());
    }
    for (const FileToWrite &file : step.writes) {
        WriteNewFile(m_dir, file);
    }
}

std::optional<std::string> StepFolder::MissingOutput(const Step &step) const {
    for (const std::string &name : OutputsOf(step)) {
        std::error_code error;
        const auto status = fs::symlink_status(m_dir / name, error);
        if (error || status.type() == fs::file_type::not_found) {
            return name;
        }
        if (fs::is_regular_file(status) && fs::file_size(m_dir / name, error) == 0) {
            return name;
        }
    }
    return std::nullopt;
}

void StepFolder::Finish(const Step &step) const {
    for (const std::string &output : OutputsOf(step)) {
        SyncOutput(m_dir / output);
    }
    SyncFolder(m_dir);
    WriteRecord(RecordName(step), Fingerprint(m_dir, step));
}

void StepFolder::RemoveLeftovers(const Step &step) const noexcept {
    for (const std::string &name : NamesOf(step)) {
        RemoveInside(m_dir, name);
    }
}

void StepFolder::WriteRecord(const std::string &name, std::string_view text) const {
    const fs::path path = m_dir / name;
    fs::path partial = path;
    partial += ".partial";
    MakeFolders(path.parent_path());
    {
        const OpenFile out(
            ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644));
        if (out.fd < 0) {
            throw RunError(FileFailure(FileAction::Write, partial, ErrnoText(errno)));
        }
        WriteAll(out.fd, text, partial);
        if (::fsync(out.fd) != 0) {
            throw RunError(FileFailure(FileAction::Sync, partial, ErrnoText(errno)));
        }
    }
    if (::rename(partial.c_str(), path.c_str()) != 0) {
        throw RunError(FileFailure(FileAction::Write, path, ErrnoText(errno)));
    }
    SyncFolder(path.parent_path());
}

std::optional<std::string> StepFolder::ReadRecord(const std::string &name) const {
    std::ifstream in(m_dir / name, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return std::nullopt;
    }
    return text;
}

}  // namespace handoff
