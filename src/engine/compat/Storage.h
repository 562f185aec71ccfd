#pragma once

namespace bb::compat {

// Files were just written. In the browser the page's file system lives in memory: this copies the
// saved folder to the browser's storage (IndexedDB) so the record outlives the page. Natively the
// files are on disk already and nothing happens.
void PersistFiles();

} // namespace bb::compat
