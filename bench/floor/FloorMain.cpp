#include <grpcpp/grpcpp.h>

#include <QApplication>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickView>
#include <QTimer>

// The floor for start-up: the smallest Qt Quick Controls window in the
// Material style, linked against the same Qt modules and gRPC as `velqor`,
// that quits once its first frame is on screen. The start-up benchmark runs it
// beside `velqor` so that its figures can be read against what the toolkit
// itself costs on the same machine in the same run.
int main(int argc, char** argv) {
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QCoreApplication::setApplicationName(QStringLiteral("velqor-floor"));
    QApplication app(argc, argv);
    // Keeps gRPC's library in the process, as in `velqor`.
    const std::string grpcVersion = grpc::Version();

    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    QObject::connect(
        &view, &QQuickWindow::frameSwapped, &app, [] { QCoreApplication::quit(); },
        Qt::QueuedConnection);
    view.setSource(QUrl(QStringLiteral("qrc:/VelqorFloor/FloorWindow.qml")));
    if (view.status() != QQuickView::Ready) {
        return 1;
    }
    view.resize(480, 320);
    view.show();
    // A window that never renders must not keep the benchmark waiting.
    QTimer::singleShot(30000, &app, [] { QCoreApplication::exit(2); });
    return grpcVersion.empty() ? 1 : app.exec();
}
