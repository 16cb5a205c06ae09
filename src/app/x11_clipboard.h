#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <memory>

struct xcb_connection_t;

namespace trazolo {

// Reads the image another program holds on the X11 clipboard without ever
// waiting in the event loop's place: the offered formats are asked for once,
// then the image in the best of them, and the owner gets `patience` in all
// to answer both. Qt's own clipboard waits up to 5 s per request, the timers
// standing still, and asks again for every check: an owner that never
// answers froze Paste for over a minute.
class X11ClipboardImage : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    enum class Outcome { Pending, NoImage, Image, Failed };

    // Null when the program does not run on X11, or when it holds the
    // clipboard itself: Qt then answers at once from its own copy.
    static std::unique_ptr<X11ClipboardImage> start(std::chrono::milliseconds patience);
    ~X11ClipboardImage() override;

    Outcome outcome() const { return outcome_; }
    const QImage& image() const { return image_; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void finished();

private:
    X11ClipboardImage(xcb_connection_t* connection, std::chrono::milliseconds patience);
    std::uint32_t atom(const char* name) const;
    void ask(std::uint32_t target);
    void received(const QByteArray& data, std::uint32_t type);
    void chooseFormat(const QByteArray& targets);
    void finish(Outcome outcome);
    QByteArray takeProperty(std::uint32_t& type);

    xcb_connection_t* connection_;
    std::uint32_t window_ = 0;
    std::uint32_t property_ = 0;
    std::uint32_t incr_ = 0;
    std::uint32_t asked_ = 0; // the target asked for now
    std::uint32_t targets_ = 0;
    QByteArray format_;   // image format chosen, for QImage
    QByteArray incoming_; // an answer that comes in parts (INCR)
    bool inParts_ = false;
    QTimer patience_;
    Outcome outcome_ = Outcome::Pending;
    QImage image_;
};

} // namespace trazolo
