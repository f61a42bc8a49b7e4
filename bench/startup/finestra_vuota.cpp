// The reference: the least a Qt program does to put an empty window on screen. With "--etichetta"
// the window shows one line of text, so that the font database is loaded as for any real form.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <cstdio>

class Finestra : public QWidget {
public:
    explicit Finestra(const QElapsedTimer& t)
        : m_t(t)
    {
    }

protected:
    void showEvent(QShowEvent*) override
    {
        std::printf("mostrata finestra %lld\n", static_cast<long long>(m_t.elapsed()));
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }

private:
    const QElapsedTimer& m_t;
};

int main(int argc, char** argv)
{
    QElapsedTimer t;
    t.start();
    QApplication app(argc, argv);
    Finestra f(t);
    f.resize(480, 240);
    if (app.arguments().contains(QStringLiteral("--etichetta")))
        (new QLabel(QStringLiteral("Una riga di testo"), &f))->move(20, 20);
    f.show();
    return QApplication::exec();
}
