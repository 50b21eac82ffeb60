// IGrowable: something that grows back after it was harvested.
#pragma once

namespace farm::_01_Scripts::Interfaces {

/// Role of a regrowing source (the collectable tree).
class IGrowable {
public:
    virtual ~IGrowable() = default;
    virtual void Regrow() = 0;
};

}  // namespace farm::_01_Scripts::Interfaces
