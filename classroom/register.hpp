#pragma once

namespace classroom {
// Makes the component types of the classroom scene known to scene data.
void registerComponents();
}  // namespace classroom
