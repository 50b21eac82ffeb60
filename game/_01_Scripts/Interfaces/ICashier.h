// ICashier: marks a character that can man a register.
#pragma once

namespace farm::_01_Scripts::Interfaces {

/// Marker role: a register's cashier trigger reacts to any object carrying it.
class ICashier {
public:
    virtual ~ICashier() = default;
};

}  // namespace farm::_01_Scripts::Interfaces
