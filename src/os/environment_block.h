// The environment block this process was started with.
#pragma once

namespace kesh::os {

char** ProcessEnvironment();

}  // namespace kesh::os
