// A small scene that shows the engine at work: text, a sprite, a masked shape and a tween in motion.
#pragma once

void BuildPlaceholderScene();
