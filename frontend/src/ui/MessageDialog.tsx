import { useSyncExternalStore } from "react";
import { DetailsToggle } from "./DetailsToggle";
import { messages as windowMessages, type MessageCenter } from "./messages";
import { ModalDialog } from "./ModalDialog";

/** Shows the message center's current message or question over everything else. */
export function MessageDialog({ center = windowMessages }: { center?: MessageCenter }) {
  const shown = useSyncExternalStore(center.subscribe, center.current);
  if (!shown) return null;
  const { notice, buttons } = shown;
  return (
    <ModalDialog
      title={notice.title}
      buttons={buttons.map((button) => ({ ...button, onClick: () => center.answer(button.value) }))}
    >
      <p>{notice.text}</p>
      <DetailsToggle details={notice.details} />
    </ModalDialog>
  );
}
