"""Shared prop colours (display values, as the content's MeshRenderer colours are)."""

TOMATO = [0.93, 0.20, 0.13, 1]
APPLE = [0.82, 0.09, 0.15, 1]          # the apple icon's red, a touch deeper than the tomato
APPLE_SHINE = [0.95, 0.30, 0.30, 1]
CORN = [1.00, 0.84, 0.22, 1]
CORN_DEEP = [0.95, 0.70, 0.12, 1]
HUSK = [0.55, 0.82, 0.30, 1]
CARROT = [1.00, 0.55, 0.10, 1]
CARROT_DEEP = [0.92, 0.42, 0.06, 1]
PUMPKIN = [0.98, 0.50, 0.06, 1]
PUMPKIN_DEEP = [0.88, 0.40, 0.04, 1]
STEM_GREEN = [0.35, 0.50, 0.15, 1]
STEM_BROWN = [0.45, 0.28, 0.12, 1]

LEAF = [0.27, 0.72, 0.25, 1]
LEAF_DARK = [0.15, 0.52, 0.18, 1]
LEAF_LIGHT = [0.50, 0.85, 0.32, 1]
PINE = [0.12, 0.48, 0.28, 1]
PINE_LIGHT = [0.20, 0.60, 0.32, 1]

WITHERED = [0.55, 0.45, 0.28, 1]
WITHERED_DARK = [0.40, 0.30, 0.20, 1]
POISON = [0.58, 0.24, 0.70, 1]

SOIL = [0.40, 0.26, 0.14, 1]
SOIL_DARK = [0.30, 0.19, 0.10, 1]

WOOD = [0.62, 0.42, 0.24, 1]
WOOD_LIGHT = [0.82, 0.60, 0.36, 1]
WOOD_PALE = [0.90, 0.74, 0.50, 1]
WOOD_DARK = [0.42, 0.26, 0.14, 1]
BARK = [0.50, 0.32, 0.18, 1]

WHITE = [0.97, 0.97, 0.95, 1]
CREAM = [0.98, 0.93, 0.80, 1]
DARK = [0.22, 0.22, 0.26, 1]
METAL = [0.62, 0.65, 0.70, 1]
STONE = [0.66, 0.66, 0.70, 1]
STONE_LIGHT = [0.80, 0.78, 0.72, 1]

GOLD = [1.00, 0.80, 0.20, 1]
GOLD_DEEP = [0.80, 0.50, 0.06, 1]
MONEY = [0.30, 0.75, 0.35, 1]
MONEY_LIGHT = [0.72, 0.92, 0.62, 1]
MONEY_DARK = [0.16, 0.52, 0.24, 1]

RED = [0.88, 0.16, 0.15, 1]
BLUE = [0.22, 0.52, 0.92, 1]
TEAL = [0.18, 0.70, 0.72, 1]
YELLOW = [1.00, 0.86, 0.25, 1]
PINK = [1.00, 0.48, 0.68, 1]
GLASS = [0.70, 0.88, 0.98, 1]
LAMP_GLOW = [1.00, 0.92, 0.55, 1]

# Preview defaults for `Base` (the scene's colour replaces it in the game).
BASE_TILE = [0.98, 0.86, 0.30, 1]
BASE_SOIL = [0.40, 0.26, 0.14, 1]
