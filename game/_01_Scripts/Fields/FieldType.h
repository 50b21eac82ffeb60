// FieldType: names the kind of a field (one asset per kind).
#pragma once

#include "engine/core/Asset.h"

namespace farm::_01_Scripts::Fields {

/// One kind of field; an identity only, nothing reads its content.
class FieldType : public engine::DataAsset {};

}  // namespace farm::_01_Scripts::Fields
