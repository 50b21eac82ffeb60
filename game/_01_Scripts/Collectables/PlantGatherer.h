// PlantGatherer: the gatherer for plant gatherables. Plants have no gather of their own yet,
// so it keeps the base behaviour: nothing gathered, the gather ends at once.
#pragma once

#include "_01_Scripts/Collectables/Gatherer.h"

namespace farm::_01_Scripts::Collectables {

/// Gatherer for the checker's plant type; no behaviour beyond the base.
class PlantGatherer : public Gatherer {};

}  // namespace farm::_01_Scripts::Collectables
