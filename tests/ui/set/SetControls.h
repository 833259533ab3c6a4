#pragma once

// The disc set window's controls, reached by their object names as a user's tools reach them.

#include <QWidget>

#include <stdexcept>
#include <string>

namespace settest {

// The control named `name` under `window`; a missing one throws, which fails the test there.
template <class Control>
Control *Get(QWidget &window, const char *name) {
    auto *control = window.findChild<Control *>(QLatin1String(name));
    if (control == nullptr) {
        throw std::runtime_error(std::string("no control named ") + name);
    }
    return control;
}

}  // namespace settest
