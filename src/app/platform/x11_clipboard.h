#pragma once

#include <QObject>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <thread>

namespace trazolo {

// Receives the image another program holds on the X11 clipboard on a thread
// and a server connection of its own, so that the scan and the drawing go on
// however long the other program takes or however much it sends. The offered
// formats are asked for first, then the image in the best of them; the owner
// gets `patience` to answer each request and each part of an answer sent in
// parts (INCR). The bytes go into a memory file, never decoded here: the
// decoding process reads them like a picture file. Qt's own clipboard waits
// up to 5 s per request with the timers standing still, and reads an answer
// of any size whole into memory.
class X11ClipboardImage : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Pending,
        NoImage,  // nothing offered as an image
        Image,    // bytes() holds what was offered as one
        Failed,   // offered, then refused, not answered or broken off
        TooLarge, // more than the byte cap: reading stopped there
    };

    // Null when the program does not run on X11, or when it holds the
    // clipboard itself: Qt then answers at once from its own copy. Reading
    // stops, and the paste is refused, as soon as more than `byteCap` bytes
    // have come.
    static std::unique_ptr<X11ClipboardImage> start(std::chrono::milliseconds patience, std::size_t byteCap);
    // Stops a transfer under way; its bytes are freed.
    ~X11ClipboardImage() override;
    X11ClipboardImage(const X11ClipboardImage&) = delete;
    X11ClipboardImage& operator=(const X11ClipboardImage&) = delete;

    Outcome outcome() const { return outcome_; }
    // Once the outcome is Image: a sealed memory file holding the bytes,
    // its offset at their start. Stays this object's.
    int bytes() const { return bytes_; }

signals:
    void finished();

private:
    X11ClipboardImage(std::chrono::milliseconds patience, std::size_t byteCap);
    void receive(std::chrono::milliseconds patience, std::size_t byteCap);
    void deliver();

    Outcome outcome_ = Outcome::Pending;
    // Written by the receiving thread before it hands over, read after.
    Outcome received_ = Outcome::Pending;
    int bytes_ = -1;
    int wake_ = -1; // an eventfd: tells the receiving thread to stop
    std::atomic<bool> stopping_ = false;
    std::thread receiver_;
};

} // namespace trazolo
