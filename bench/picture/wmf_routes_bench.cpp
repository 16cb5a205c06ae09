// Compares the two ways of rendering Windows metafiles on the shared test
// files and on damaged copies of them: our route (libwmflite's record player
// drawing through our QPainter calls) and libwmf's own GD renderer. Prints,
// per route, how many inputs rendered, were refused, crashed or hung (each
// input runs in a child process), and the time to render the sound files.
//   wmf_routes_bench [damaged copies per file, default 37]

#include "errors.h"
#include "picture_bytes.h"
#include "wmf_reader.h"

#include <QDir>
#include <QGuiApplication>

// After Qt: libwmf defines macros (U16, ...) that Qt's headers use as names.
#include <libwmf/api.h>
#include <libwmf/gd.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// True when the file rendered; false when the route refused it.
bool ourRoute(const Bytes& file)
{
    try {
        trazolo::picture::decodeWmfFile(trazolo::picture::Bytes(file.data(), file.size()));
        return true;
    } catch (const trazolo::picture::DecodeError&) {
        return false;
    }
}

bool gdRoute(const Bytes& file)
{
    wmfAPI_Options options;
    std::memset(&options, 0, sizeof options);
    options.function = wmf_gd_function;
    wmfAPI* api = nullptr;
    const unsigned long flags =
        WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    if (wmf_api_create(&api, flags, &options) != wmf_E_None)
        return false;
    Bytes copy = file;
    wmf_gd_t* gd = WMF_GD_GetData(api);
    gd->type = wmf_gd_image;
    wmfD_Rect box{};
    unsigned int width = 0, height = 0;
    bool ok = wmf_mem_open(api, copy.data(), static_cast<long>(copy.size())) == wmf_E_None &&
              wmf_scan(api, 0, &box) == wmf_E_None &&
              wmf_display_size(api, &width, &height, 96, 96) == wmf_E_None &&
              trazolo::picture::sizeAllowed(width, height);
    if (ok) {
        gd->width = width;
        gd->height = height;
        gd->bbox = box;
        ok = wmf_play(api, 0, &box) == wmf_E_None && gd->gd_image && wmf_gd_image_pixels(gd->gd_image);
    }
    wmf_api_destroy(api);
    return ok;
}

Bytes readFile(const QString& path)
{
    std::ifstream in(path.toStdString(), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Cut short, bytes flipped, or a record's size word overwritten.
Bytes damaged(const Bytes& file, unsigned seed)
{
    std::mt19937 random(seed);
    Bytes out = file;
    switch (random() % 3) {
    case 0:
        out.resize(random() % out.size());
        break;
    case 1:
        for (unsigned i = 0, n = 1 + random() % 16; i < n; ++i)
            out[random() % out.size()] ^= static_cast<unsigned char>(1 + random() % 255);
        break;
    default: {
        const std::size_t at = (random() % (out.size() / 2)) * 2;
        for (std::size_t i = 0; i < 4 && at + i < out.size(); ++i)
            out[at + i] = static_cast<unsigned char>(random());
    }
    }
    return out;
}

struct Tally {
    int rendered = 0, refused = 0, crashed = 0, hung = 0;
};

void runIsolated(bool (*route)(const Bytes&), const Bytes& input, Tally& tally)
{
    const pid_t child = fork();
    if (child == 0) {
        alarm(20);
        _exit(route(input) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status))
        (WEXITSTATUS(status) == 0 ? tally.rendered : tally.refused)++;
    else if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
        tally.hung++;
    else
        tally.crashed++;
}

double timeMs(bool (*route)(const Bytes&), const std::vector<Bytes>& files)
{
    const auto start = std::chrono::steady_clock::now();
    for (const Bytes& f : files)
        route(f);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    const int copies = argc > 1 ? std::atoi(argv[1]) : 37;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    const QString folder = QString(TRAZOLO_TESTDATA) + "/wmf";
    std::vector<Bytes> sound;
    for (const QString& name : QDir(folder).entryList({"*.wmf"}, QDir::Files))
        sound.push_back(readFile(folder + "/" + name));
    std::vector<Bytes> inputs = sound;
    unsigned seed = 1;
    for (const Bytes& f : sound)
        for (int i = 0; i < copies; ++i)
            inputs.push_back(damaged(f, seed++));
    const struct {
        const char* name;
        bool (*route)(const Bytes&);
    } routes[] = {{"libwmflite + our QPainter calls", ourRoute}, {"libwmf GD renderer", gdRoute}};
    for (const auto& r : routes) {
        Tally sane, broken;
        for (std::size_t i = 0; i < inputs.size(); ++i)
            runIsolated(r.route, inputs[i], i < sound.size() ? sane : broken);
        std::printf(
            "%-32s sound %zu: %d rendered, %d refused, %d crashed, %d hung; damaged %zu: %d rendered, "
            "%d refused, %d crashed, %d hung; time for the sound files %.0f ms\n",
            r.name, sound.size(), sane.rendered, sane.refused, sane.crashed, sane.hung,
            inputs.size() - sound.size(), broken.rendered, broken.refused, broken.crashed, broken.hung,
            timeMs(r.route, sound));
    }
    return 0;
}
