#include "_01_Scripts/Collectables/PlantGatherer.h"
