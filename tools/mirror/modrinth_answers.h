#pragma once
// Modrinth answers in the service's real shapes, shared by the pack world and the mod world:
// a served file, a project, a version and a version's file entry, and the search facet filter.
#include <string>

#include "base/text/json_text.h"
#include "pack_world.h"

namespace quelt::mirror {

// Writes `data` below the world's folder at `url_path` ("/mod-files/x.jar") and describes it.
ServedFile write_served(const PackWorld& world, const std::string& url_path, const std::string& data);

json modrinth_file(const ServedFile& served, const std::string& filename, bool primary);
json modrinth_project(const std::string& id, const std::string& slug, const std::string& title,
                      const std::string& type, const std::string& description, const PackWorld& world,
                      const json& version_ids);
json modrinth_version(const std::string& id, const std::string& project_id, const std::string& number,
                      const std::string& date, const PackWorld& world, const json& files);

// Whether `project` passes a search's facets text: every group must hold, and a group holds when
// one of its "key:value" entries does (project_type, categories and loaders, versions). No or
// unreadable facets let everything through.
bool passes_facets(const json& project, const std::string& facets);

}  // namespace quelt::mirror
