#pragma once
// The menu's side in its own thread, as the menu program is another process for the satellite.
#include "ServerMenu.h"

#include <QMetaObject>
#include <QThread>

struct MenuInThread {
    QThread thread;
    ServerMenu* server = new ServerMenu;
    MenuInThread()
    {
        server->moveToThread(&thread);
        thread.start();
    }
    template <typename F> void Esegui(F f) { QMetaObject::invokeMethod(server, f, Qt::BlockingQueuedConnection); }
    ~MenuInThread()
    {
        QMetaObject::invokeMethod(
            server, [this] { delete server; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
};
