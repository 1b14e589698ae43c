import { useEffect, useState } from "react";
import { errorText } from "../core/result";
import type { Availability, HostBridge } from "../platform/hostBridge";

/**
 * Whether background removal can run here, asked once for video media; null while the answer is
 * on its way. A failed question counts as unavailable, with its reason, so no export is started
 * that is bound to fail.
 */
export function useBackgroundRemoval(host: Pick<HostBridge, "backgroundRemoval">, audio: boolean): Availability | null {
  const [answer, setAnswer] = useState<Availability | null>(null);
  useEffect(() => {
    if (audio) return;
    let current = true;
    host.backgroundRemoval().then(
      (availability) => current && setAnswer(availability),
      (error: unknown) => current && setAnswer({ available: false, reason: errorText(error) }),
    );
    return () => {
      current = false;
    };
  }, [host, audio]);
  return answer;
}
