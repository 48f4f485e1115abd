// Build step: turns the splash picture (splash.png, drawn by draw_assets) into
// a C++ source holding its pixels as the screen takes them, so that the
// program shows the splash with nothing decoded, converted or copied before
// it is on screen (assets/splash_pixels.h).
//
//   splash_pixels <splash.png> <output .cpp>
//
// The pixels are 32-bit words 0xffRRGGBB in the build machine's byte order
// (QImage::Format_RGB32, the format of a 24-bit X screen and of Qt's raster
// pixmaps), rows without padding. The source states that byte order, so a
// build for a machine of the other order fails instead of showing wrong colours.

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>
#include <QString>

#include <bit>
#include <cstdio>

namespace {

// Octal escapes are never longer than three digits, so the next byte can
// follow one directly, whatever it is.
void AppendStringLiteral(QByteArray& out, const uchar* bytes, qsizetype count) {
    static constexpr qsizetype kBytesPerLine = 64;
    for (qsizetype start = 0; start < count; start += kBytesPerLine) {
        out += '"';
        for (qsizetype i = start; i < count && i < start + kBytesPerLine; ++i) {
            const uchar byte = bytes[i];
            out += '\\';
            out += static_cast<char>('0' + (byte >> 6));
            out += static_cast<char>('0' + ((byte >> 3) & 7));
            out += static_cast<char>('0' + (byte & 7));
        }
        out += "\"\n";
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fputs("usage: splash_pixels <splash.png> <output .cpp>\n", stderr);
        return 2;
    }
    const QString inputPath = QFile::decodeName(argv[1]);
    const QString outputPath = QFile::decodeName(argv[2]);

    QImageReader reader(inputPath, "png");
    const QImage decoded = reader.read();
    if (decoded.isNull()) {
        std::fprintf(stderr, "splash_pixels: cannot read %s: %s\n", argv[1],
                     qPrintable(reader.errorString()));
        return 1;
    }
    const QImage picture = decoded.convertToFormat(QImage::Format_RGB32);
    const qsizetype rowBytes = static_cast<qsizetype>(picture.width()) * 4;

    QByteArray rows;
    rows.reserve(rowBytes * picture.height());
    for (int y = 0; y < picture.height(); ++y) {
        rows.append(reinterpret_cast<const char*>(picture.constScanLine(y)), rowBytes);
    }

    const char* byteOrder = std::endian::native == std::endian::little ? "little" : "big";
    QByteArray source;
    source.reserve(rows.size() * 4 + rows.size() / 16 + 1024);
    source +=
        "// Made at build time by splash_pixels from splash.png; not edited by hand.\n"
        "#include \"assets/splash_pixels.h\"\n\n"
        "#include <bit>\n\n";
    source += QByteArray("static_assert(std::endian::native == std::endian::") + byteOrder +
              ", \"the splash's pixels were made for a machine of the other byte order\");\n\n";
    source += "namespace tarvex {\n\n";
    source +=
        "extern const int kSplashPixelsWidth = " + QByteArray::number(picture.width()) + ";\n";
    source +=
        "extern const int kSplashPixelsHeight = " + QByteArray::number(picture.height()) + ";\n";
    // Aligned as QImage wants its rows of 32-bit words.
    source += "alignas(64) extern const unsigned char kSplashPixels[] =\n";
    AppendStringLiteral(source, reinterpret_cast<const uchar*>(rows.constData()), rows.size());
    source += ";\n";
    source += "static_assert(sizeof(kSplashPixels) == " + QByteArray::number(rows.size()) +
              " + 1, \"every pixel, and the literal's closing zero\");\n\n"
              "}  // namespace tarvex\n";

    QSaveFile output(outputPath);
    if (!output.open(QIODevice::WriteOnly) || output.write(source) != source.size() ||
        !output.commit()) {
        std::fprintf(stderr, "splash_pixels: cannot write %s: %s\n", argv[2],
                     qPrintable(output.errorString()));
        return 1;
    }
    return 0;
}
