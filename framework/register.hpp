#pragma once

namespace framework {
// Makes the component types of the publisher framework known to scene data.
void registerComponents();
}  // namespace framework
