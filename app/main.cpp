// Entry point of the editor.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Quorvel: the document editor is not built yet; only its libraries exist."));
    label.setMargin(24);
    label.show();
    return app.exec();
}
