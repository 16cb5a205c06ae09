#pragma once

// The program's side of the decoding process (decoder/): every picture file
// is decoded there, under limits, so that a hostile or broken file costs at
// most that process, never the drawing on screen.

#include "decode_protocol.h"

#include <chrono>
#include <memory>
#include <string>

namespace trazolo::picture {

struct DecodeLimits {
    std::uint64_t memoryBytes = 0;         // address space beyond what the process holds at start
    std::uint32_t cpuSeconds = 0;          // processor time
    std::chrono::milliseconds deadline{0}; // time on the clock, from the order
};

// The limits every picture is decoded under, sized from the pixel limit; the
// measurements behind them are in decoder_client.cpp.
DecodeLimits defaultDecodeLimits();

// A decoding process started ahead of its order: its libraries are loaded by
// the time a file is picked, which saves the start-up on the picture.
class DecoderProcess {
public:
    // Starts `program`. Throws trazolo::Exception when it cannot be started.
    explicit DecoderProcess(const std::string& program);
    ~DecoderProcess();
    DecoderProcess(const DecoderProcess&) = delete;
    DecoderProcess& operator=(const DecoderProcess&) = delete;

    // Sends the order with its two descriptors; false if the process is gone.
    bool send(const DecodeOrder& order, int fileFd, int answerFd);
    // Readable once the process has said it is done, or has ended.
    int channel() const { return channel_; }
    // True while the process is alive and has not been given an order.
    bool waiting() const;
    // Ends the process (at once, whatever it is doing).
    void kill();
    // Passes what the process wrote on its standard error (a few kB at
    // most; past that its writes failed) to the program's, through
    // passOnDecoderText.
    void passOnErrors();

private:
    int pid_ = -1;
    int pidfd_ = -1;
    int channel_ = -1;
    int errors_ = -1; // the reading end of the process's standard error
};

// Writes a decoding process's text on the program's standard error, each
// line marked as the decoder's and said once while the program runs.
void passOnDecoderText(const std::string& text);

// One picture file being decoded by a process of its own.
class DecodeJob {
public:
    // Opens `path` and hands it with an order to `process` (when none is
    // given, one of `program`'s started ahead, or a new one). `previewSide` 0 asks for the picture
    // itself, else for it fitted into a square that wide. Throws
    // trazolo::Exception for an unknown extension, a file that cannot be
    // opened and a decoding program that cannot be started.
    DecodeJob(const std::string& program, const std::string& path, int previewSide,
              const DecodeLimits& limits, std::unique_ptr<DecoderProcess> process = nullptr);
    // The same for bytes that are no file of their own (the clipboard's):
    // `fd` is read from its current offset as `kind`; the caller keeps it,
    // and should seal it so that the bytes cannot change while decoded.
    // `wantedSide` > 0 asks for only the top-left part that wide and high.
    DecodeJob(const std::string& program, int fd, PictureKind kind, int wantedSide,
              const DecodeLimits& limits);
    ~DecodeJob();
    DecodeJob(const DecodeJob&) = delete;
    DecodeJob& operator=(const DecodeJob&) = delete;

    PictureKind kind() const { return static_cast<PictureKind>(order_.kind); }
    // Readable once the process has answered or is gone: for an event loop.
    int readyFd() const { return process_->channel(); }
    std::chrono::steady_clock::time_point deadline() const { return deadline_; }

    // True once the answer is in, the process is gone or the deadline has
    // passed. Never blocks.
    bool ready();
    // Blocks until ready().
    void wait();
    // Once ready: the picture, or trazolo::Exception with the message of the
    // file's kind (also for a crash, a limit reached, a deadline passed and
    // an answer that is not well formed). Ends the process.
    DecodedPicture take();

private:
    void start(int fd, const std::string& program, const DecodeLimits& limits,
               std::unique_ptr<DecoderProcess> process);

    DecodeOrder order_;
    std::chrono::steady_clock::time_point deadline_;
    std::unique_ptr<DecoderProcess> process_;
    int answer_ = -1;
    int said_ = -1; // what the process said: -1 nothing yet, 0 gone or late, 1 answered
    // The program whose next process starts once this job is over; empty
    // when the caller brought its own process.
    std::string startNext_;
};

// Opens and decodes a picture file through a new decoding process, waiting
// for it: for tools and tests. Throws like DecodeJob.
LoadedPicture readPictureIsolated(const std::string& program, const std::string& path,
                                  const DecodeLimits& limits = defaultDecodeLimits());

} // namespace trazolo::picture
