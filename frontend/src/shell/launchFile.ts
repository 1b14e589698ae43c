/**
 * The file the desktop asked the program to open at start ("open" in the address), taken out of
 * the address so that reloading the interface does not open it again.
 */
export function takeLaunchFile(location: Pick<Location, "search" | "pathname" | "hash">, history: Pick<History, "replaceState">): string | null {
  const query = new URLSearchParams(location.search);
  const path = query.get("open");
  if (!path) return null;
  query.delete("open");
  const rest = query.toString();
  history.replaceState(null, "", `${location.pathname}${rest ? `?${rest}` : ""}${location.hash}`);
  return path;
}
