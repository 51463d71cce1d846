/*
 * Runs an external speech program and turns the WAV it prints into a padded clip. Speak builds the
 * argument list, Run starts the process and collects its output, and ReadWav decodes the bytes. A
 * failed start, a non-zero exit, unreadable data or an empty clip all come back as false.
 */
#include "tools/demo-content/Narrator.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

namespace orvella {
namespace {

bool Run(const std::vector<std::string>& args, std::vector<std::uint8_t>& out) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The child writes its standard output into the pipe and drops its copy of the read end.
    posix_spawn_file_actions_adddup2(&fa, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, "/dev/null", 0, 0);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // The parent must close its write end, or read would never report the end of the data.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return false;
    }
    std::uint8_t buf[65536];
    for (;;) {
        // Draining the pipe comes before waitpid: a child blocked on a full pipe would never exit.
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        out.insert(out.end(), buf, buf + n);
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool Speak(const std::string& text, Pcm& out, const Voice& voice) {
    std::vector<std::uint8_t> wav;
    // "--" ends the options, so a text can never be read as one.
    if (!Run({voice.program, "-v", voice.voice, "-s", std::to_string(voice.wordsPerMinute), "-p",
              std::to_string(voice.pitch), "--stdout", "--", text},
             wav))
        return false;
    if (!ReadWav(wav, out) || out.samples.empty()) return false;
    // A short pause before and after, so chained clips do not run into each other.
    std::vector<float> padded(out.rate / 10, 0.0f);
    // At a rate of 22050 this puts 2205 zero samples in front and 4410 behind.
    padded.insert(padded.end(), out.samples.begin(), out.samples.end());
    padded.insert(padded.end(), out.rate / 5, 0.0f);
    out.samples = std::move(padded);
    return true;
}

// Tries a real synthesis of one character, so the program, the voice and the decoding are all
// exercised.
bool SpeechAvailable(const Voice& voice) {
    Pcm p;
    return Speak("好", p, voice);
}

}  // namespace orvella
