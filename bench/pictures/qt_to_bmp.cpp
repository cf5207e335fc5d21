// qt_to_bmp FILE: what the converter's "-out bmp" does, done with Qt's image plugins instead;
// the yardstick for the converter's start-up.
#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        return 2;
    }
    QImageReader reader(QString::fromLocal8Bit(argv[1]));
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    const QFileInfo in(reader.fileName());
    return !image.isNull() && image.save(in.path() + "/" + in.completeBaseName() + ".bmp", "BMP")
               ? 0
               : 1;
}
