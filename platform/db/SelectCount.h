// The rows of a query counted on its database; kept apart from the SQL text
// helpers, which work on text alone.
#pragma once

class TQuery;

// The number of rows the query's statement yields, counted by a temporary query
// on the same database; -1 on any failure. The query itself is not changed; the
// shared parser's current text holds the counting statement afterwards.
int SelectCount(TQuery& query);
