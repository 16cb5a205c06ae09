// Writes the pictures as C++ arrays of ready pixels (32-bit ARGB, the form
// the screen takes), so that the program shows them without decoding any
// file at start-up.
// Usage: trazolo_picture_source OUTPUT.cpp NAME.xpm...   (names relative to
// the current folder, as pictures.cpp asks for them)
#include <QFile>
#include <QImage>
#include <QTextStream>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT.cpp NAME.xpm...\n", argv[0]);
        return 2;
    }
    QString text;
    QTextStream out(&text);
    out << "// Made from the XPM files by trazolo_picture_source at build time.\n"
        << "#include \"picture_art.h\"\n\n"
        << "namespace trazolo::pictures {\n\nnamespace {\n\n";
    QStringList table;
    for (int i = 2; i < argc; ++i) {
        const QString name = QString::fromLocal8Bit(argv[i]);
        const QImage image = QImage(name).convertToFormat(QImage::Format_ARGB32);
        if (image.isNull()) {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[i]);
            return 1;
        }
        out << "const std::uint32_t art" << i << "[] = {";
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            out << "\n   ";
            for (int x = 0; x < image.width(); ++x)
                out << " 0x" << QString::number(line[x], 16).rightJustified(8, QLatin1Char('0')) << 'u'
                    << ',';
        }
        out << "\n};\n\n";
        table << QStringLiteral("    {\"%1\", %2, %3, art%4},")
                     .arg(name)
                     .arg(image.width())
                     .arg(image.height())
                     .arg(i);
    }
    out << "} // namespace\n\nconst std::array<Art, " << table.size() << "> kArt{{\n"
        << table.join(QLatin1Char('\n')) << "\n}};\n\n"
        << "std::span<const Art> allArt()\n{\n    return kArt;\n}\n\n} // namespace trazolo::pictures\n";
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
