// IFieldSprayer: a character that can cure a poisoned field with a sprayer.
#pragma once

namespace farm::_01_Scripts::Fields {
class Field;
}

namespace farm::_01_Scripts::Interfaces {

/// Role of a spraying character (the player).
class IFieldSprayer {
public:
    virtual ~IFieldSprayer() = default;

    virtual void EquipSprayer(bool value) = 0;
    virtual void ActivateSprayer(bool value) = 0;
    /// A poisoned field accepts only a sprayer that can spray.
    virtual bool CanSpray() const = 0;
    /// Asked by a field while its cure timer runs.
    virtual bool IsMovingAround() = 0;
    virtual void EnteredField(Fields::Field* field, bool entered) = 0;
};

}  // namespace farm::_01_Scripts::Interfaces
