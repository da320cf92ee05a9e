// Draws Quorbit's pictures and icon, the same every time it runs:
//   background.jpg  563 x 422 baseline colour JPEG: a dark blue burst of
//                   blurred streaks over black, "Quorbit" in chrome letters
//   help.bmp        150 x 150, 8 bits, 250 colours: a pale full moon and a
//                   kneeling swordsman's silhouette, on pure red
//   background@2x.jpg, help@2x.bmp
//                   the same at twice the size, for high-density screens
//   quorbit.ico     32 x 32, 256 colours with a mask: three stacked cubes
//   icons/hicolor/  the same cubes for the desktop's icon theme, as PNG at
//                   every size it asks for and as SVG
// Usage: make_pictures OUTPUT_FOLDER (run with QT_QPA_PLATFORM=offscreen)

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr QSize BackgroundSize(563, 422);
constexpr int HelpSide = 150;
constexpr int HelpPaletteSize = 250;
constexpr int IconSide = 32;
constexpr int IconPaletteSize = 256;
constexpr int JpegQuality = 90;
const QRgb SeeThroughRed = qRgb(255, 0, 0);

// Every picture is drawn in its 1x coordinates; `scale` 2 draws the same
// motif with twice the pixels for high-density screens. (An identity scale
// is not set at all: it would change how Qt rasterizes the 1x pictures.)
void scaleFor(QPainter& painter, int scale)
{
    if (scale != 1)
        painter.scale(scale, scale);
}

void drawStreaks(QImage& image, int scale, std::mt19937& random, int count, double maxWidth, int alpha)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    scaleFor(painter, scale);
    const QPointF centre(205, 178);
    std::uniform_real_distribution<double> angle(0, 2 * std::numbers::pi);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < count; ++i) {
        const double a = angle(random);
        const double inner = 10 + 60 * unit(random);
        const double outer = inner + 120 + 380 * unit(random);
        const QPointF direction(std::cos(a), std::sin(a));
        const QPointF from = centre + direction * inner;
        const QPointF to = centre + direction * outer;
        QLinearGradient streak(from, to);
        const int blue = 110 + static_cast<int>(100 * unit(random));
        const int green = static_cast<int>(blue * (0.25 + 0.35 * unit(random)));
        streak.setColorAt(0, QColor(green / 3, green, blue, alpha));
        streak.setColorAt(1, QColor(0, 0, blue / 3, 0));
        painter.setPen(QPen(QBrush(streak), 0.5 + maxWidth * unit(random), Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(from, to);
    }
}

QImage blurred(const QImage& image, int factor)
{
    return image.scaled(image.size() / factor, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void drawChromeTitle(QImage& image, int scale)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    scaleFor(painter, scale);
    const QSize logical = image.size() / scale;
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(44);
    font.setBold(true);
    font.setItalic(true);
    QPainterPath title;
    title.addText(0, 0, font, QStringLiteral("Quorbit"));
    const QRectF bounds = title.boundingRect();
    title.translate(logical.width() - 22 - bounds.right(), logical.height() - 14 - bounds.bottom());
    const QRectF placed = title.boundingRect();

    // Chrome: bright sky above a dark horizon line, a lighter ground below.
    QLinearGradient chrome(placed.topLeft(), placed.bottomLeft());
    chrome.setColorAt(0.00, QColor(250, 252, 255));
    chrome.setColorAt(0.45, QColor(170, 182, 200));
    chrome.setColorAt(0.52, QColor(40, 46, 60));
    chrome.setColorAt(0.60, QColor(120, 130, 150));
    chrome.setColorAt(1.00, QColor(235, 240, 250));
    painter.translate(2, 2);
    painter.fillPath(title, QColor(0, 0, 0, 180)); // shadow
    painter.translate(-2, -2);
    painter.fillPath(title, chrome);
    painter.setPen(QPen(QColor(30, 40, 70), 1));
    painter.drawPath(title);
}

QImage makeBackground(int scale)
{
    std::mt19937 random(20261216);
    QImage soft(BackgroundSize * scale, QImage::Format_RGB32);
    soft.fill(Qt::black);
    drawStreaks(soft, scale, random, 420, 9, 150);
    QImage image = blurred(soft, 6 * scale);
    QImage sharp(BackgroundSize * scale, QImage::Format_ARGB32_Premultiplied);
    sharp.fill(Qt::transparent);
    drawStreaks(sharp, scale, random, 160, 2.5, 110);
    {
        QPainter painter(&image);
        painter.drawImage(0, 0, blurred(sharp, 2 * scale));
    }
    drawChromeTitle(image, scale);
    return image;
}

void drawSwordsman(QPainter& painter)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QPoint(62, 54), 8, 9);                               // head
    painter.drawPolygon(QPolygon({{60, 45}, {70, 43}, {74, 47}, {63, 48}})); // topknot
    painter.drawPolygon(QPolygon({{53, 64}, {71, 64}, {68, 96}, {50, 96}})); // torso
    painter.drawPolygon(QPolygon({{50, 92}, {62, 92}, {44, 120}, {34, 117}}));  // back thigh
    painter.drawPolygon(QPolygon({{34, 114}, {44, 120}, {18, 123}, {16, 118}})); // back shin on the ground
    painter.drawPolygon(QPolygon({{58, 90}, {68, 92}, {88, 100}, {84, 108}}));  // front thigh
    painter.drawPolygon(QPolygon({{80, 100}, {88, 100}, {90, 124}, {81, 124}})); // front shin
    painter.drawPolygon(QPolygon({{79, 121}, {92, 121}, {97, 126}, {79, 126}})); // front foot
    painter.drawPolygon(QPolygon({{64, 66}, {70, 64}, {92, 72}, {90, 78}}));    // arms held out
    painter.drawRect(QRect(88, 68, 4, 12));                                     // hands and guard
    painter.drawPolygon(QPolygon({{92, 72}, {140, 72}, {144, 74}, {140, 76}, {92, 76}})); // blade
}

QImage makeHelpPicture(int scale)
{
    QImage canvas(HelpSide * scale, HelpSide * scale, QImage::Format_RGB32);
    canvas.fill(SeeThroughRed);
    const QColor bright(225, 238, 255);
    const QColor dim(140, 175, 220);
    {
        // No antialiasing: every edge pixel is moon, figure or pure red.
        QPainter painter(&canvas);
        scaleFor(painter, scale);
        QRadialGradient moon(QPointF(66, 64), 66);
        moon.setColorAt(0, bright);
        moon.setColorAt(1, dim);
        painter.setPen(Qt::NoPen);
        painter.setBrush(moon);
        painter.drawEllipse(QPoint(75, 75), 64, 64);
        painter.setBrush(QColor(170, 198, 232));
        painter.drawEllipse(QPoint(100, 40), 9, 7);  // maria
        painter.drawEllipse(QPoint(112, 98), 12, 9);
        painter.drawEllipse(QPoint(40, 44), 6, 5);
        drawSwordsman(painter);
    }

    // Red, black, and the moon's blues in even steps of brightness.
    QList<QRgb> colours {SeeThroughRed, qRgb(0, 0, 0)};
    const int shades = HelpPaletteSize - static_cast<int>(colours.size());
    for (int i = 0; i < shades; ++i) {
        const double t = static_cast<double>(i) / (shades - 1);
        colours.append(qRgb(dim.red() + static_cast<int>(std::lround(t * (bright.red() - dim.red()))),
                            dim.green() + static_cast<int>(std::lround(t * (bright.green() - dim.green()))),
                            dim.blue() + static_cast<int>(std::lround(t * (bright.blue() - dim.blue())))));
    }
    QImage picture(canvas.size(), QImage::Format_Indexed8);
    picture.setColorTable(colours);
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const QRgb pixel = canvas.pixel(x, y);
            int index = 0;
            if (pixel == SeeThroughRed) {
                index = 0;
            } else if (qGray(pixel) < 40) {
                index = 1;
            } else {
                const double t = static_cast<double>(qBlue(pixel) - dim.blue()) / (bright.blue() - dim.blue());
                index = 2 + std::clamp(static_cast<int>(std::lround(t * (shades - 1))), 0, shades - 1);
            }
            picture.setPixel(x, y, static_cast<uint>(index));
        }
    }
    return picture;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// One face of the icon, in the 32 x 32 grid the icon is drawn on.
struct Face
{
    QPolygon outline;
    QColor colour;
};

void addCube(std::vector<Face>& faces, QPoint top, int size, QColor colour)
{
    const int half = size / 2;
    const int quarter = size / 4;
    const QPoint left(top.x() - half, top.y() + quarter);
    const QPoint right(top.x() + half, top.y() + quarter);
    const QPoint centre(top.x(), top.y() + 2 * quarter);
    const QPoint down(0, half);
    faces.push_back({QPolygon({top, right, centre, left}), colour.lighter(125)});
    faces.push_back({QPolygon({left, centre, centre + down, left + down}), colour});
    faces.push_back({QPolygon({centre, right, right + down, centre + down}), colour.darker(150)});
}

std::vector<Face> iconFaces()
{
    std::vector<Face> faces;
    addCube(faces, {9, 14}, 16, QColor(150, 200, 255));  // pale blue, lower left
    addCube(faces, {22, 14}, 16, QColor(230, 30, 30));   // red, lower right
    addCube(faces, {16, 1}, 16, QColor(250, 220, 20));   // yellow, on top
    return faces;
}

// At 32 pixels the faces are drawn pixel for pixel; larger sizes are drawn
// smooth from the same outlines.
QImage makeIconImage(int side = IconSide)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    if (side != IconSide) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(double(side) / IconSide, double(side) / IconSide);
    }
    painter.setPen(Qt::black);
    for (const Face& face : iconFaces()) {
        painter.setBrush(face.colour);
        painter.drawPolygon(face.outline);
    }
    return image;
}

QByteArray iconSvg()
{
    QByteArray svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" viewBox=\"0 0 32 32\">\n";
    for (const Face& face : iconFaces()) {
        QByteArray points;
        for (const QPoint& point : face.outline)
            points += QByteArray::number(point.x()) + ',' + QByteArray::number(point.y()) + ' ';
        svg += "  <polygon points=\"" + points.trimmed() + "\" fill=\"" + face.colour.name().toLatin1()
            + "\" stroke=\"#000000\" stroke-width=\"0.6\" stroke-linejoin=\"round\"/>\n";
    }
    return svg + "</svg>\n";
}

constexpr int ThemeIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
const QString ThemeIconName = QStringLiteral("org.example.Quorbit");

bool writeThemeIcons(const QDir& folder)
{
    for (const int side : ThemeIconSizes) {
        const QString sizeFolder = QStringLiteral("icons/hicolor/%1x%1/apps").arg(side);
        if (!folder.mkpath(sizeFolder)
            || !makeIconImage(side).save(folder.filePath(sizeFolder + '/' + ThemeIconName + ".png"), "PNG"))
            return false;
    }
    const QString scalable = QStringLiteral("icons/hicolor/scalable/apps");
    return folder.mkpath(scalable) && writeFile(folder.filePath(scalable + '/' + ThemeIconName + ".svg"), iconSvg());
}

// A .ico with one 32 x 32 image: 8-bit colour, a 256-entry palette and a
// 1-bit mask, written field by field as the format lays it out.
QByteArray encodeIcon(const QImage& image)
{
    std::map<QRgb, int> indexOf;
    std::vector<QRgb> palette {qRgb(0, 0, 0)};
    indexOf[palette.front()] = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) < 128)
                continue;
            const QRgb opaque = qRgb(qRed(pixel), qGreen(pixel), qBlue(pixel));
            if (indexOf.emplace(opaque, static_cast<int>(palette.size())).second)
                palette.push_back(opaque);
        }
    }
    if (palette.size() > IconPaletteSize)
        qFatal("icon has more than 256 colours");
    palette.resize(IconPaletteSize, qRgb(0, 0, 0));

    const int colourRow = IconSide;          // one byte a pixel, already a multiple of 4
    const int maskRow = ((IconSide + 31) / 32) * 4;
    const quint32 imageBytes = 40 + IconPaletteSize * 4 + IconSide * (colourRow + maskRow);

    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0) << quint16(1) << quint16(1);                        // directory: icons, one image
    out << quint8(IconSide) << quint8(IconSide) << quint8(0) << quint8(0) // 0 colours means 256
        << quint16(1) << quint16(8) << imageBytes << quint32(6 + 16);
    out << quint32(40) << qint32(IconSide) << qint32(2 * IconSide)      // height counts the mask too
        << quint16(1) << quint16(8) << quint32(0) << quint32(IconSide * (colourRow + maskRow))
        << qint32(0) << qint32(0) << quint32(IconPaletteSize) << quint32(0);
    for (const QRgb colour : palette)
        out << quint8(qBlue(colour)) << quint8(qGreen(colour)) << quint8(qRed(colour)) << quint8(0);
    for (int y = IconSide - 1; y >= 0; --y) { // bottom-up rows
        for (int x = 0; x < IconSide; ++x) {
            const QRgb pixel = image.pixel(x, y);
            const QRgb opaque = qRgb(qRed(pixel), qGreen(pixel), qBlue(pixel));
            out << quint8(qAlpha(pixel) < 128 ? 0 : indexOf[opaque]);
        }
    }
    for (int y = IconSide - 1; y >= 0; --y) {
        QByteArray row(maskRow, '\0');
        for (int x = 0; x < IconSide; ++x) {
            if (qAlpha(image.pixel(x, y)) < 128)
                row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8))); // 1 = see-through
        }
        out.writeRawData(row.constData(), static_cast<int>(row.size()));
    }
    return data;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fputs("usage: make_pictures OUTPUT_FOLDER\n", stderr);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const bool ok = makeBackground(1).save(folder.filePath(QStringLiteral("background.jpg")), "JPG", JpegQuality)
        && makeBackground(2).save(folder.filePath(QStringLiteral("background@2x.jpg")), "JPG", JpegQuality)
        && makeHelpPicture(1).save(folder.filePath(QStringLiteral("help.bmp")), "BMP")
        && makeHelpPicture(2).save(folder.filePath(QStringLiteral("help@2x.bmp")), "BMP")
        && writeFile(folder.filePath(QStringLiteral("quorbit.ico")), encodeIcon(makeIconImage()))
        && writeThemeIcons(folder);
    if (!ok) {
        std::fputs("make_pictures: cannot write the pictures\n", stderr);
        return 1;
    }
    return 0;
}
