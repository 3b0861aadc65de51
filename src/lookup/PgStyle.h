#pragma once

// Whether a lookup dialog shows its search area.
enum pgStyle { pgSingle = 0, pgWordSearch = 1 };
